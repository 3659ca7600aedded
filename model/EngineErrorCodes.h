#ifndef ZUV_ENGINE_MODEL_ENGINEERRORCODES_H
#define ZUV_ENGINE_MODEL_ENGINEERRORCODES_H
/* The result codes of the engine API and of the engine's replies (0 is
 * success). Plain C so that the C API can hand them out; the values travel
 * in replies over TCP, so they never change. */

typedef enum ZE_ErrorCode_enum {
    ZE_SUCCESS = 0,
    /* An exception was caught, a device command failed or timed out, or a
     * status outside the mapped ones. */
    ZE_FAILURE = 1,
    ZE_BAD_PROFILE_ARCHIVE = 0x101,
    ZE_DEFAULT_PROFILE_HAS_NO_USER = 0x102,
    ZE_GYRO_NOT_READY = 0x200,
    ZE_PROFILE_CONVERSION_FAILED = 0x300,
    ZE_VALUE_OUT_OF_RANGE = 0x301,
    /* A null pointer, an unknown type or index, a key the profile lacks. */
    ZE_INVALID_ARGUMENT = 0x302,
    /* The parameter or its whole suite is locked in the profile. */
    ZE_PARAMETER_LOCKED = 0x303,
    /* 0x304-0x307: invalid values refused by a detection's parameter check. */
    ZE_NO_SIGNATURE = 0x308,
    ZE_NO_SUCH_USER = 0x400,
    ZE_NO_ENGINE = 0x500,
    ZE_NO_REPLY = 0x501,
    ZE_REMOTE_CONNECT_FAILED = 0x502,
    ZE_NO_EVENT_PENDING = 0x600,
    ZE_NO_GYRO_DATA = 0x700,
    ZE_DISABLED_BY_OPTIMIZATION = 0x800
} ZE_ErrorCode;

#endif /* ZUV_ENGINE_MODEL_ENGINEERRORCODES_H */
