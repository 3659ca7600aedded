#pragma once
// A request from an API caller or a remote client to the engine main
// thread, and the reply that answers it.

#include "model/OptimizationParam.h"
#include "model/ZuvEvent.h"

#include <string>

namespace Zuvion {

class HashTableProfile;
class ReplyEvent;

enum RequestType : int {
    SET_USER_PROFILE = 1,
    GET_USER_PROFILE = 2,
    SET_PARAMETER = 3,
    GET_PARAMETER = 4,
    USER_COUNT = 5,
    INPUT_DEVICE_COMMAND = 6,
    HARDWARE_INFO = 7,
    GYRO_DELTA = 8,
    GYRO_REZERO = 9,
    SET_OPTIMIZATION = 10,
    GET_OPTIMIZATION = 11,
};

class RequestEvent : public ZuvEvent {
public:
    RequestEvent() : ZuvEvent(REQUEST_EVENT) {}
    // Frees a profile that nobody took over.
    ~RequestEvent() override;
    RequestEvent(const RequestEvent&) = delete;
    RequestEvent& operator=(const RequestEvent&) = delete;

    // Each maker sets the type and the fields it names; the others keep
    // their values. The key of types 3 and 4 is the suite word and the
    // parameter name joined by a hyphen, for example "mentrix-trainingControl".
    // The request owns the profile from this call on (any profile it held
    // before is freed), until takeProfile() hands it over.
    void makeSetUserProfile(unsigned int userId, HashTableProfile* profile);
    void makeGetUserProfile(unsigned int userId);
    void makeSetParameter(unsigned int userId, const std::string& key, float value);
    void makeGetParameter(unsigned int userId, const std::string& key);
    void makeUserCount();
    void makeInputDeviceCommand(unsigned int userId, unsigned int command);
    void makeHardwareInfo(unsigned int userId);
    void makeGyroDelta(unsigned int userId);
    void makeGyroReZero(unsigned int userId);
    void makeSetOptimization(const OptimizationParam_s& param);
    void makeGetOptimization();

    int getType() const { return m_type; }
    void getUserId(unsigned int& userId) const { userId = m_userId; }
    // The profile stays the request's; see takeProfile().
    void getProfileArgs(unsigned int& userId, HashTableProfile*& profile) const;
    void getParameterArgs(unsigned int& userId, std::string& key, float& value) const;
    void getParameterKey(unsigned int& userId, std::string& key) const;
    // The command is the float value truncated toward zero, saturated to the
    // int range (NaN gives 0): the value may come from a remote client.
    void getDeviceCommandArgs(unsigned int& userId, int& command) const;
    OptimizationParam_s getOptimization() const { return m_optimization; }
    // Hands the profile over to whoever carries the request out; the
    // request no longer frees it.
    HashTableProfile* takeProfile();
    // A new reply for this request's type with the code; the caller owns it.
    ReplyEvent* makeReply(int code) const;

private:
    // The archive layouts read and write the fields.
    friend struct ArchiveAccess;

    int m_type = 0; // RequestType
    std::string m_key;
    unsigned int m_userId = 0;
    float m_value = 0.0f;
    HashTableProfile* m_profile = nullptr; // owned until taken
    OptimizationParam_s m_optimization;
};

class ReplyEvent : public ZuvEvent {
public:
    // Request type -1 marks a request that could not be carried out.
    ReplyEvent(int requestType, int code) : ZuvEvent(REPLY_EVENT), m_requestType(requestType), m_code(code) {}

    int getRequestType() const { return m_requestType; }
    void setText(const std::string& text) { m_text = text; }
    const std::string& getText() const { return m_text; }
    void setFloat(float value) { m_floatValue = value; }
    float getFloat() const { return m_floatValue; }
    void setInt(unsigned int value) { m_intValue = value; }
    unsigned int getInt() const { return m_intValue; }
    // The gyro delta of request type 8.
    void setValuePair(int x, int y) {
        m_x = x;
        m_y = y;
    }
    void getValuePair(int& x, int& y) const {
        x = m_x;
        y = m_y;
    }
    void setOptimization(const OptimizationParam_s& param) { m_optimization = param; }
    OptimizationParam_s getOptimization() const { return m_optimization; }
    void setCode(int code) { m_code = code; }
    int getCode() const { return m_code; }

private:
    // The archive layouts read and write the fields.
    friend struct ArchiveAccess;

    int m_requestType;
    std::string m_text;
    float m_floatValue = 0.0f;
    unsigned int m_intValue = 0;
    int m_x = 0;
    int m_y = 0;
    OptimizationParam_s m_optimization;
    int m_code; // ZE_ErrorCode
};

} // namespace Zuvion
