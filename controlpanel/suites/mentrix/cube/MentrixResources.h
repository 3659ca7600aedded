#pragma once
// The resource paths of the Mentrix tabs, in the spelling the code uses
// (":/./Resources/..." resolves to the "/Resources" prefix of
// Resources/mentrix.qrc), and the registration of those resources, which
// this static library must do before their first use.

namespace Zuvion::MentrixResources {

inline constexpr const char* CUBE_IMAGE = ":/./Resources/zuvion.bmp";
inline constexpr const char* CEILING_IMAGE = ":/./Resources/walls.bmp";
inline constexpr const char* WALL_IMAGE = ":/./Resources/walls2.bmp";
inline constexpr const char* BACKGROUND_IMAGE = ":/./Resources/black.bmp";
inline constexpr const char* WORLD_FILE = ":/./Resources/zuvWorld.txt";
inline constexpr const char* TRAINED_MARK = ":/./Resources/trained_OK.png";
inline constexpr const char* UNTRAINED_MARK = ":/./Resources/unTrained.png";

// Registers the resources once; any later call does nothing.
void registerResources();

} // namespace Zuvion::MentrixResources
