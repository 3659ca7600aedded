#pragma once
// How the simulator reads a client's parameter request and names requests
// in its per-user log. Keys are a suite word and a parameter name joined by
// a hyphen ("mentrix-trainingControl"); values reach the simulated
// algorithms as the text of a whole unsigned 32-bit number.

#include "model/RequestEvent.h"

#include <QString>

#include <string>

namespace Zuvion::Composer {

// What a parameter request (types 3 and 4) carries, its key split.
struct ParameterRequest {
    unsigned int user = 0;
    std::string key;
    float value = 0.0f; // type 3 only
    bool hasSuite = false;
    QString suite;
    QString name;
};
ParameterRequest parameterRequest(const RequestEvent& request);

// Splits at every '-', empty parts kept: suite = part 0, name = part 1,
// further parts ignored. False, leaving both untouched, without a '-'.
bool splitParameterKey(const QString& key, QString& suite, QString& name);

// Whether the value has a whole part that the simulator can pass on: finite
// and within +-2^63.
bool isPassableValue(float value);

// The value's whole part, truncated toward zero, written as an unsigned
// 32-bit number: 1.7 gives "1", 0.5 "0", -1 "4294967295". A value that is
// not passable is written as the number itself ("nan", "inf", "1e+30"),
// which no algorithm accepts.
QString valueText(float value);

// The request's name in the log: MENTRIX_SET, MENTRIX_START, FACIOR_GET,
// GET_NUMBER_OF_USER and so on.
QString requestName(const RequestEvent& request);

} // namespace Zuvion::Composer
