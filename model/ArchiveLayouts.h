#pragma once
// What the serialize functions put into the archives: for every archived
// class its members in order, its class version and its tracking. Saving and
// loading use the same order. Loading builds fresh objects and hands them
// over only once they are complete, so a failed load never leaves a half-read
// object behind. Include this only where archives are written or read.

#include "foundation/ZuvVariant.h"
#include "model/HardenedArchives.h"
#include "model/ProfileStore.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "model/ZuvEventPackage.h"
#include "model/ZuvProfile.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

static_assert(sizeof(ZuvState) == 512, "a state record travels as exactly 512 bytes");

BOOST_CLASS_TRACKING(Zuvion::ZuvEvent, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Zuvion::RequestEvent, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Zuvion::ReplyEvent, boost::serialization::track_never)
BOOST_CLASS_VERSION(Zuvion::ZuvEngineEvent, 1)
BOOST_CLASS_TRACKING(Zuvion::ZuvEngineEvent, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Zuvion::ZuvEventPackage, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Zuvion::ZuvProfile, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Zuvion::HashTableProfile, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Zuvion::ExternalProfileManager, boost::serialization::track_never)
BOOST_CLASS_TRACKING(Zuvion::IndividualProfileManager, boost::serialization::track_never)
BOOST_CLASS_EXPORT_KEY2(Zuvion::IndividualProfileManager, "IndividualProfileManager")

namespace Zuvion {

// Reads and writes the private fields of the archived records.
struct ArchiveAccess {
    template <class Archive> static void save(Archive& ar, const RequestEvent& r) {
        ar << boost::serialization::base_object<ZuvEvent>(r);
        ar << r.m_type << r.m_key << r.m_userId << r.m_value;
        if (r.m_type == SET_USER_PROFILE) {
            if (!r.m_profile)
                throw ArchiveFormatError("a set-profile request without a profile cannot be written");
            const HashTableProfile& profile = *r.m_profile;
            ar << profile;
        }
        ar << r.m_optimization;
    }

    template <class Archive> static void load(Archive& ar, RequestEvent& r) {
        ar >> boost::serialization::base_object<ZuvEvent>(r);
        int type = 0;
        std::string key;
        unsigned int userId = 0;
        float value = 0.0f;
        std::unique_ptr<HashTableProfile> profile;
        OptimizationParam_s optimization;
        ar >> type >> key >> userId >> value;
        if (type == SET_USER_PROFILE) {
            profile.reset(new HashTableProfile);
            ar >> *profile;
        }
        ar >> optimization;
        r.m_type = type;
        r.m_key.swap(key);
        r.m_userId = userId;
        r.m_value = value;
        if (profile) {
            delete r.m_profile;
            r.m_profile = profile.release();
        }
        r.m_optimization = optimization;
    }

    // x, y and code are 32-bit "long" in the format; text archives write them
    // as the same decimal digits as an int.
    template <class Archive> static void save(Archive& ar, const ReplyEvent& r) {
        ar << boost::serialization::base_object<ZuvEvent>(r);
        ar << r.m_requestType << r.m_text << r.m_floatValue << r.m_intValue << r.m_x << r.m_y
           << r.m_optimization << r.m_code;
    }

    template <class Archive> static void load(Archive& ar, ReplyEvent& r) {
        ar >> boost::serialization::base_object<ZuvEvent>(r);
        ReplyEvent loaded(0, 0);
        ar >> loaded.m_requestType >> loaded.m_text >> loaded.m_floatValue >> loaded.m_intValue >>
            loaded.m_x >> loaded.m_y >> loaded.m_optimization >> loaded.m_code;
        r = std::move(loaded);
    }

    template <class Archive> static void save(Archive& ar, const ZuvEngineEvent& e, unsigned int version) {
        ar << boost::serialization::base_object<ZuvEvent>(e);
        ar << e.m_type << e.m_mentrixEvent;
        if (version >= 1)
            ar << e.m_faciorEvent;
        if (ZuvEngineEvent::hasTextPayload(e.m_type)) {
            const std::string* text = e.getText();
            const std::string empty;
            ar << (text ? *text : empty);
        } else if (e.m_type == ZE_STATE_UPDATED) {
            ZuvState blank;
            ZS_Init(&blank);
            const ZuvState* state = e.getZuvState() ? e.getZuvState() : &blank;
            const std::string bytes(reinterpret_cast<const char*>(state), sizeof(ZuvState));
            ar << bytes;
        }
        ar << e.m_userId;
    }

    template <class Archive> static void load(Archive& ar, ZuvEngineEvent& e, unsigned int version) {
        ar >> boost::serialization::base_object<ZuvEvent>(e);
        int type = 0;
        int mentrixEvent = 0;
        int faciorEvent = e.m_faciorEvent;
        ar >> type >> mentrixEvent;
        if (version >= 1)
            ar >> faciorEvent;
        std::unique_ptr<std::string> text;
        std::unique_ptr<ZuvState> state;
        if (ZuvEngineEvent::hasTextPayload(type)) {
            text.reset(new std::string);
            ar >> *text;
        } else if (type == ZE_STATE_UPDATED) {
            std::string bytes;
            ar >> bytes;
            // A shorter payload leaves the rest of the record at its initial value.
            state.reset(new ZuvState);
            ZS_Init(state.get());
            std::memcpy(state.get(), bytes.data(), std::min(bytes.size(), sizeof(ZuvState)));
        }
        unsigned int userId = 0;
        ar >> userId;
        void* payload = text ? static_cast<void*>(text.release()) : static_cast<void*>(state.release());
        e.replacePayload(type, payload, userId);
        e.m_mentrixEvent = mentrixEvent;
        e.m_faciorEvent = faciorEvent;
    }

    template <class Archive> static void save(Archive& ar, const HashTableProfile& p) {
        ar << boost::serialization::base_object<ZuvProfile>(p);
        ar << p.parameters;
    }

    template <class Archive> static void load(Archive& ar, HashTableProfile& p) {
        ar >> boost::serialization::base_object<ZuvProfile>(p);
        HashTableProfile loaded;
        ar >> loaded.parameters;
        loaded.reindex();
        // A loaded profile has no locked keys.
        p.swap(loaded);
        p.lockedKeys.clear();
    }

    template <class Archive> static void save(Archive& ar, const ExternalProfileManager& s) {
        ar << s.profiles;
    }

    template <class Archive> static void load(Archive& ar, ExternalProfileManager& s) {
        std::map<std::string, std::string> profiles;
        ar >> profiles;
        s.profiles.swap(profiles);
    }

    template <class Archive> static void save(Archive& ar, const IndividualProfileManager& s) {
        ar << boost::serialization::base_object<ExternalProfileManager>(s);
        ar << s.directory;
    }

    template <class Archive> static void load(Archive& ar, IndividualProfileManager& s) {
        IndividualProfileManager loaded;
        ar >> boost::serialization::base_object<ExternalProfileManager>(loaded);
        ar >> loaded.directory;
        s.profiles.swap(loaded.profiles);
        s.directory.swap(loaded.directory);
    }
};

// How the values of one profile were read so far: the library writes a
// value pointer as its class id, the class's tracking and version with the
// first one, an object id when tracked, then the value unless the object id
// refers back to one already read.
struct ValuePointers {
    bool seen = false;
    int classId = 0;
    bool tracking = false;
    unsigned int version = 0;
    std::size_t objects = 0; // values read so far, numbered from 0
};

// One entry of a profile's value map as it is read: the key, then the value
// pointer. Loaded in place of the library's (key, pointer) pair, whose class
// information it shares, so that value pointers never reach the library's
// pointer loader: that loader trusts the class ids it reads, allocates before
// loading and frees nothing when a load fails.
struct ProfileEntryReader {
    std::string key;
    ZuvVariant* value = nullptr; // owned by the reader until taken
    ValuePointers* pointers = nullptr;

    ProfileEntryReader() = default;
    ProfileEntryReader(const ProfileEntryReader&) = delete;
    ProfileEntryReader& operator=(const ProfileEntryReader&) = delete;
    ~ProfileEntryReader() { delete value; }
};

// int type, then by type: a double, a 32-bit integer, a float, the matrix
// byte stream as a byte vector, or the text.
template <class Archive> void loadValue(Archive& ar, ZuvVariant& v) {
    int type = 0;
    ar >> type;
    switch (static_cast<ZuvVariant::Type>(type)) {
    case ZuvVariant::Type::Double: {
        double d = 0.0;
        ar >> d;
        v = ZuvVariant(d);
        return;
    }
    case ZuvVariant::Type::Int: {
        int i = 0;
        ar >> i;
        v = ZuvVariant(i);
        return;
    }
    case ZuvVariant::Type::Float: {
        float f = 0.0f;
        ar >> f;
        v = ZuvVariant(f);
        return;
    }
    case ZuvVariant::Type::Matrix: {
        std::vector<char> bytes;
        ar >> bytes;
        std::unique_ptr<Matrix<double>> matrix;
        try {
            matrix.reset(new Matrix<double>(bytes));
        } catch (const MatrixError& e) {
            throw ArchiveFormatError(std::string("profile matrix value: ") + e.what());
        }
        // Exchanged into place rather than copied: training matrices are large.
        v = ZuvVariant(Matrix<double>());
        v.toMatrix()->swap(*matrix);
        return;
    }
    case ZuvVariant::Type::String: {
        std::string text;
        ar >> text;
        v = ZuvVariant(std::string());
        v.toString()->swap(text);
        return;
    }
    }
    throw ArchiveFormatError("profile value of unknown type " + std::to_string(type));
}

template <class Archive>
void loadValuePointer(Archive& ar, ValuePointers& pointers, ProfileEntryReader& entry) {
    boost::archive::class_id_type classId;
    ar >> classId;
    if (classId == boost::archive::class_id_type(-1))
        throw ArchiveFormatError("profile entry \"" + entry.key + "\" has no value");
    if (!pointers.seen) {
        boost::archive::tracking_type tracking;
        boost::archive::version_type version;
        ar >> tracking >> version;
        pointers.seen = true;
        pointers.classId = static_cast<int>(classId);
        pointers.tracking = tracking;
        pointers.version = static_cast<unsigned int>(version);
    } else if (static_cast<int>(classId) != pointers.classId) {
        throw ArchiveFormatError("profile entry \"" + entry.key + "\" names another class");
    }
    if (pointers.tracking) {
        boost::archive::object_id_type objectId;
        ar >> objectId;
        if (static_cast<std::size_t>(objectId) < pointers.objects)
            throw ArchiveFormatError("profile entry \"" + entry.key + "\" shares the value of another entry");
        if (static_cast<std::size_t>(objectId) != pointers.objects)
            throw ArchiveFormatError("profile entry \"" + entry.key + "\" has an object id out of order");
    }
    std::unique_ptr<ZuvVariant> value(new ZuvVariant);
    loadValue(ar, *value);
    ++pointers.objects;
    entry.value = value.release();
}

template <class Archive> void serialize(Archive& ar, ProfileEntryReader& entry, const unsigned int) {
    ar >> boost::serialization::make_nvp("first", entry.key);
    loadValuePointer(ar, *entry.pointers, entry);
}

// The library's map form of a profile's values: count, item version, then
// key and value pointer per entry. Crafted entries are refused: a null value,
// a key that comes twice, or a back-reference that would give one value two
// owners. On failure the map is left empty. Found by argument-dependent
// lookup, and chosen over the library's general map loader as the more
// specialised one.
template <class Archive>
void load(Archive& ar, std::map<std::string, ZuvVariant*>& parameters, const unsigned int) {
    for (auto& entry : parameters)
        delete entry.second;
    parameters.clear();
    try {
        boost::serialization::collection_size_type count;
        boost::serialization::item_version_type itemVersion(0);
        ar >> BOOST_SERIALIZATION_NVP(count);
        if (boost::serialization::library_version_type(3) < ar.get_library_version())
            ar >> BOOST_SERIALIZATION_NVP(itemVersion);
        ValuePointers pointers;
        for (std::size_t i = 0; i < count; ++i) {
            ProfileEntryReader entry;
            entry.pointers = &pointers;
            ar >> boost::serialization::make_nvp("item", entry);
            if (!entry.value)
                throw ArchiveFormatError("profile entry \"" + entry.key + "\" was not read");
            if (parameters.count(entry.key))
                throw ArchiveFormatError("profile key \"" + entry.key + "\" appears twice");
            parameters.emplace(entry.key, entry.value);
            entry.value = nullptr;
        }
    } catch (...) {
        for (auto& entry : parameters)
            delete entry.second;
        parameters.clear();
        throw;
    }
}

} // namespace Zuvion

namespace boost {
namespace serialization {

// The base part of the wire events: the kind, which must match the record it
// is loaded into (receivers tell records apart by it).
template <class Archive> void save(Archive& ar, const Zuvion::ZuvEvent& e, unsigned int) {
    const int kind = e.kind();
    ar << kind;
}
template <class Archive> void load(Archive& ar, Zuvion::ZuvEvent& e, unsigned int) {
    int kind = 0;
    ar >> kind;
    if (kind != e.kind())
        throw Zuvion::ArchiveFormatError("event kind " + std::to_string(kind) + " inside a record of kind " +
                                         std::to_string(e.kind()));
}

template <class Archive> void serialize(Archive& ar, Zuvion::OptimizationParam_s& o, unsigned int) {
    ar& o.enabled& o.faciorVitalBits& o.moodraVitalBits& o.mentrixVitalBits;
}

template <class Archive> void save(Archive& ar, const Zuvion::RequestEvent& r, unsigned int) {
    Zuvion::ArchiveAccess::save(ar, r);
}
template <class Archive> void load(Archive& ar, Zuvion::RequestEvent& r, unsigned int) {
    Zuvion::ArchiveAccess::load(ar, r);
}

template <class Archive> void save(Archive& ar, const Zuvion::ReplyEvent& r, unsigned int) {
    Zuvion::ArchiveAccess::save(ar, r);
}
template <class Archive> void load(Archive& ar, Zuvion::ReplyEvent& r, unsigned int) {
    Zuvion::ArchiveAccess::load(ar, r);
}

template <class Archive> void save(Archive& ar, const Zuvion::ZuvEngineEvent& e, unsigned int version) {
    Zuvion::ArchiveAccess::save(ar, e, version);
}
template <class Archive> void load(Archive& ar, Zuvion::ZuvEngineEvent& e, unsigned int version) {
    Zuvion::ArchiveAccess::load(ar, e, version);
}

template <class Archive> void save(Archive& ar, const Zuvion::ZuvEventPackage& p, unsigned int) {
    using namespace Zuvion;
    ar << p.kind;
    if (p.kind != REQUEST_EVENT && p.kind != REPLY_EVENT && p.kind != ENGINE_EVENT)
        return;
    if (!p.event || p.event->kind() != p.kind)
        throw ArchiveFormatError("a package of kind " + std::to_string(p.kind) +
                                 " without an event of that kind");
    if (p.kind == REQUEST_EVENT)
        ar << static_cast<const RequestEvent&>(*p.event);
    else if (p.kind == REPLY_EVENT)
        ar << static_cast<const ReplyEvent&>(*p.event);
    else
        ar << static_cast<const ZuvEngineEvent&>(*p.event);
}

// The event pointer is set only once its event has loaded completely; a kind
// without a record leaves it null, never pointing at an earlier event.
template <class Archive> void load(Archive& ar, Zuvion::ZuvEventPackage& p, unsigned int) {
    using namespace Zuvion;
    p.event = nullptr;
    ar >> p.kind;
    std::unique_ptr<ZuvEvent> event;
    if (p.kind == REQUEST_EVENT) {
        auto* request = new RequestEvent;
        event.reset(request);
        ar >> *request;
    } else if (p.kind == REPLY_EVENT) {
        auto* reply = new ReplyEvent(0, 0);
        event.reset(reply);
        ar >> *reply;
    } else if (p.kind == ENGINE_EVENT) {
        auto* engineEvent = new ZuvEngineEvent;
        event.reset(engineEvent);
        ar >> *engineEvent;
    }
    p.event = event.release();
}

template <class Archive> void serialize(Archive&, Zuvion::ZuvProfile&, unsigned int) {}

template <class Archive> void save(Archive& ar, const Zuvion::HashTableProfile& p, unsigned int) {
    Zuvion::ArchiveAccess::save(ar, p);
}
template <class Archive> void load(Archive& ar, Zuvion::HashTableProfile& p, unsigned int) {
    Zuvion::ArchiveAccess::load(ar, p);
}

// int type, then by type: a double, a 32-bit integer, a float, the matrix
// byte stream as a byte vector, or the text.
template <class Archive> void save(Archive& ar, const Zuvion::ZuvVariant& v, unsigned int) {
    using Type = Zuvion::ZuvVariant::Type;
    const int type = static_cast<int>(v.type());
    ar << type;
    switch (v.type()) {
    case Type::Double: {
        const double d = v.toDouble();
        ar << d;
        break;
    }
    case Type::Int: {
        const int i = v.toInt();
        ar << i;
        break;
    }
    case Type::Float: {
        const float f = v.toFloat();
        ar << f;
        break;
    }
    case Type::Matrix: {
        std::vector<char> bytes;
        v.toMatrix()->toByteStream(bytes);
        ar << bytes;
        break;
    }
    case Type::String:
        ar << *v.toString();
        break;
    }
}

template <class Archive> void load(Archive& ar, Zuvion::ZuvVariant& v, unsigned int) {
    Zuvion::loadValue(ar, v);
}

template <class Archive> void save(Archive& ar, const Zuvion::ExternalProfileManager& s, unsigned int) {
    Zuvion::ArchiveAccess::save(ar, s);
}
template <class Archive> void load(Archive& ar, Zuvion::ExternalProfileManager& s, unsigned int) {
    Zuvion::ArchiveAccess::load(ar, s);
}

template <class Archive> void save(Archive& ar, const Zuvion::IndividualProfileManager& s, unsigned int) {
    Zuvion::ArchiveAccess::save(ar, s);
}
template <class Archive> void load(Archive& ar, Zuvion::IndividualProfileManager& s, unsigned int) {
    Zuvion::ArchiveAccess::load(ar, s);
}

} // namespace serialization
} // namespace boost

BOOST_SERIALIZATION_SPLIT_FREE(Zuvion::ZuvEvent)
BOOST_SERIALIZATION_SPLIT_FREE(Zuvion::RequestEvent)
BOOST_SERIALIZATION_SPLIT_FREE(Zuvion::ReplyEvent)
BOOST_SERIALIZATION_SPLIT_FREE(Zuvion::ZuvEngineEvent)
BOOST_SERIALIZATION_SPLIT_FREE(Zuvion::ZuvEventPackage)
BOOST_SERIALIZATION_SPLIT_FREE(Zuvion::HashTableProfile)
BOOST_SERIALIZATION_SPLIT_FREE(Zuvion::ZuvVariant)
BOOST_SERIALIZATION_SPLIT_FREE(Zuvion::ExternalProfileManager)
BOOST_SERIALIZATION_SPLIT_FREE(Zuvion::IndividualProfileManager)
