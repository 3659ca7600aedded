#include "detection/facior/BlinkWinkParameters.h"

#include "foundation/ParameterKey.h"

namespace Zuvion {

namespace {

constexpr double ANY = 1e9;

BlinkWinkParameters build() {
    const auto named = [](const char* name, double value, double low, double high) {
        return DetectionParameter(std::string("blinkWinkG3-") + name, value, low, high);
    };
    return BlinkWinkParameters{
        named("version", static_cast<double>(1.2f), -ANY, ANY),
        named("closedTime", 0.0, 0.0, ANY),
        named("blink_sensitivity", 500.0, 0.0, 1000.0),
        named("leftWink_sensitivity", 500.0, 0.0, 1000.0),
        named("rightWink_sensitivity", 500.0, 0.0, 1000.0),
        named("openWeight", 0.5, 0.0, ANY),
        named("rejectScale", 0.01, 0.0, ANY),
        named("blinkHoldTime", 0.125, 0.0, ANY),
        named("winkHoldTime", 0.3125, 0.0, ANY),
        {named("modelParam_1", 50.0, 1e-6, ANY), named("modelParam_2", 50.0, 1e-6, ANY),
         named("modelParam_3", 80.0, 1e-6, ANY), named("modelParam_4", 0.1, 0.0, ANY),
         named("modelParam_5", 500.0, 0.0, ANY), named("modelParam_6", 450.0, 0.0, ANY),
         named("modelParam_7", 0.8, 0.0, 1.0), named("modelParam_8", 0.95, 0.0, 1.0),
         named("modelParam_9", -0.5, -ANY, ANY), named("modelParam_10", 20.0, 0.0, ANY)},
        parameterKey("blinkWinkG3-resetDetection"),
        parameterKey("he-resetFromBlink"),
        parameterKey("he-time_th")};
}

} // namespace

std::vector<const DetectionParameter*> BlinkWinkParameters::all() const {
    std::vector<const DetectionParameter*> list = {
        &version,    &closedTime,  &blinkSensitivity, &leftWinkSensitivity, &rightWinkSensitivity,
        &openWeight, &rejectScale, &blinkHoldTime,    &winkHoldTime};
    for (const DetectionParameter& p : modelParam)
        list.push_back(&p);
    return list;
}

const BlinkWinkParameters& blinkWinkParameters() {
    static const BlinkWinkParameters p = build();
    return p;
}

} // namespace Zuvion
