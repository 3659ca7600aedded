#include "composer/mediator/RequestNames.h"

#include <QStringList>

#include <cmath>
#include <cstdint>

namespace Zuvion::Composer {

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

QString mentrixSetName(const QString& name, float value) {
    if (name != QLatin1String("trainingControl"))
        return QStringLiteral("MENTRIX_SET");
    const QString text = valueText(value);
    if (text == QLatin1String("1"))
        return QStringLiteral("MENTRIX_START");
    if (text == QLatin1String("2"))
        return QStringLiteral("MENTRIX_ACCEPT");
    if (text == QLatin1String("3"))
        return QStringLiteral("MENTRIX_REJECT");
    if (text == QLatin1String("4"))
        return QStringLiteral("MENTRIX_ERASE");
    if (text == QLatin1String("5"))
        return QStringLiteral("MENTRIX_RESET");
    return QStringLiteral("error: unknown training control [%1]").arg(text);
}

} // namespace

bool splitParameterKey(const QString& key, QString& suite, QString& name) {
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return false;
    suite = parts.at(0);
    name = parts.at(1);
    return true;
}

ParameterRequest parameterRequest(const RequestEvent& request) {
    ParameterRequest parameter;
    request.getParameterArgs(parameter.user, parameter.key, parameter.value);
    parameter.hasSuite =
        splitParameterKey(QString::fromStdString(parameter.key), parameter.suite, parameter.name);
    return parameter;
}

bool isPassableValue(float value) {
    return std::isfinite(value) && std::fabs(static_cast<double>(value)) < kTwoTo63;
}

QString valueText(float value) {
    if (!isPassableValue(value))
        return QString::number(static_cast<double>(value));
    // Through a 64-bit integer: a negative float converted straight to an
    // unsigned type is undefined, and -1 is to read as 4294967295.
    const auto whole = static_cast<std::int64_t>(value);
    return QString::number(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

QString requestName(const RequestEvent& request) {
    const int type = request.getType();
    if (type == SET_PARAMETER || type == GET_PARAMETER) {
        const ParameterRequest parameter = parameterRequest(request);
        const bool set = type == SET_PARAMETER;
        if (parameter.suite == QLatin1String("mentrix"))
            return set ? mentrixSetName(parameter.name, parameter.value) : QStringLiteral("MENTRIX_GET");
        if (parameter.suite == QLatin1String("excitement"))
            return set ? QStringLiteral("MOODRA_SET") : QStringLiteral("MOODRA_GET");
        return set ? QStringLiteral("FACIOR_SET") : QStringLiteral("FACIOR_GET");
    }
    switch (type) {
    case SET_USER_PROFILE:
        return QStringLiteral("PROFILE_SET");
    case GET_USER_PROFILE:
        return QStringLiteral("PROFILE_GET");
    case USER_COUNT:
        return QStringLiteral("GET_NUMBER_OF_USER");
    case GYRO_DELTA:
        return QStringLiteral("HEADSET_GET_GYRO_DELTA");
    case GYRO_REZERO:
        return QStringLiteral("HEADSET_GYRO_REZERO");
    case SET_OPTIMIZATION:
        return QStringLiteral("SET_OPTIMIZATION_PARAM");
    case GET_OPTIMIZATION:
        return QStringLiteral("GET_OPTIMIZATION_PARAM");
    default:
        return QStringLiteral("ZUVENGINE_API_REQUEST");
    }
}

} // namespace Zuvion::Composer
