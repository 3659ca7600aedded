#include "assembly/EngineAssembly.h"

#include "engine/ZuvEngine.h"
#include "assembly/CompositeDetection.h"
#include "assembly/DetectionFactories.h"
#include "model/ProfileManager.h"
#include "model/ZuvConfigParser.h"
#include "input/CompositeInputDevice.h"

namespace Zuvion {

std::unique_ptr<MarkerControlDetection> makeDetectionChain(const HardwareConfig& hardware,
                                                           const MarkerControlDetection::MarkerTable& markers,
                                                           bool markerControl) {
    auto owned = std::make_unique<CompositeDetection>();
    CompositeDetection& composite = *owned;
    auto chain = std::make_unique<MarkerControlDetection>(std::move(owned), markers);
    chain->setMarkerControlEnabled(markerControl);
    // The factories get their own copy of the record.
    const HardwareConfig record = hardware;
    addFactoryDetections(composite, record);
    return chain;
}

std::unique_ptr<ZuvEngine> assembleEngine(const std::string& configFile, const HardwareConfig& hardware) {
    ZuvConfigParser config;
    config.parse(configFile);
    auto manager = std::make_unique<BoostProfileManager>();
    std::vector<InputChoice> choices = chooseInputs(config, hardware, *manager);
    std::unique_ptr<CompositeInputDevice> input = buildInput(choices);
    std::unique_ptr<MarkerControlDetection> chain =
        makeDetectionChain(hardware, config.markerTable(), config.isMarkerChannelOn());
    return std::make_unique<ZuvEngine>(std::move(input), std::move(manager), std::move(chain));
}

} // namespace Zuvion
