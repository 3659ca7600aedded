// The bridge's users and profiles: named profile files, the user -> name
// map, and the saves when a profile changes hands or its user leaves.

#include "controlpanel/bridge/WriteFailure.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "model/ProfileFiles.h"
#include "platform/AppPaths.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace Zuvion {

namespace {

std::string toStd(const QString& text) {
    return text.toStdString();
}

} // namespace

std::string ZuvEngineWidget::locateProfileDirectory(AppPaths& paths) {
    std::string folder;
    if (!paths.commonDataFolder(folder)) {
        qDebug("Error when retrieving common app data path.");
        if (!paths.userDataFolder(folder)) {
            qDebug("Error when retrieving user's app data path.");
            qDebug("Using current working directory.");
            if (!paths.currentFolder(folder)) {
                qDebug("Unexpected error occurred while attempting to retrieve current directory.");
                return std::string();
            }
        }
    }
    const std::string inside = folder + "/" + PROFILE_FOLDER;
    // The terminating zero counts against the limit.
    if (inside.size() < paths.maxPathLength())
        folder = inside;
    if (paths.makePrivateFolder(folder) != AppPaths::MakeResult::Failed)
        return folder;
    if (!paths.currentFolder(folder)) {
        qDebug("Unexpected error occurred while attempting to retrieve current directory.");
        return std::string();
    }
    return folder;
}

QString ZuvEngineWidget::profileDirectory() const {
    return QString::fromStdString(profileStore.getDirectory());
}

bool ZuvEngineWidget::fail(const QString& text) {
    m_lastErrorText = text;
    return false;
}

bool ZuvEngineWidget::failProfileWrite(const QString& text) {
    return fail(withWriteFailureReason(text, profileStore.lastWriteError(), profileDirectory()));
}

bool ZuvEngineWidget::stagedBytes(const std::string& name, QByteArray& out) {
    out.clear();
    unsigned size = 0;
    profileStore.getProfileBytes(name, nullptr, &size);
    if (size == 0)
        return false;
    out.resize(static_cast<int>(size));
    return profileStore.getProfileBytes(name, out.data(), &size);
}

bool ZuvEngineWidget::storedProfileBytes(const QString& name, QByteArray& out) {
    out.clear();
    if (zuvComposerMode)
        return stagedBytes(toStd(name), out);
    // The file is the store; it is staged only for the copy.
    const std::string stored = toStd(name);
    const bool found = profileStore.loadProfileFile(stored) && stagedBytes(stored, out);
    profileStore.removeProfile(stored);
    return found;
}

void ZuvEngineWidget::freeEvent(ZuvEngineEventHandle event) {
    m_api.eventFree(event);
}

ZuvEngineEventHandle ZuvEngineWidget::currentProfileEvent(int user, const QString& failureText) {
    ZuvEngineEventHandle event = m_api.profileEventCreate();
    if (m_api.getUserProfile(static_cast<unsigned int>(user), event) != ZE_SUCCESS) {
        freeEvent(event);
        fail(failureText);
        return nullptr;
    }
    return event;
}

bool ZuvEngineWidget::createUserProfile(QString name) {
    const QString simplified = name.simplified();
    const std::string stored = toStd(simplified);
    if (simplified.isEmpty() || !profileStore.isValidName(stored))
        return fail(tr("Invalid user profile name."));
    QStringList saved;
    savedProfileNames(saved);
    if (saved.contains(simplified, Qt::CaseInsensitive))
        return fail(tr("User %1 already exists.").arg(simplified));
    if (!profileStore.setProfileBytes(stored, baseProfile.constData(), baseProfile.size()))
        return fail(tr("Unexpected error occurred while creating new user profile."));
    if (zuvComposerMode)
        return true;
    if (!profileStore.saveProfileFile(stored))
        return failProfileWrite(
            tr("An error occurred while attempting to write profile to disk for user %1.").arg(name));
    return true;
}

bool ZuvEngineWidget::changeUserProfile(int user, QString name) {
    if (!connected)
        return false;
    const std::string stored = toStd(name);
    // Bytes that could not be written are newer than the file.
    const auto unsaved = m_unsavedProfiles.constFind(name);
    if (!zuvComposerMode && unsaved != m_unsavedProfiles.constEnd())
        profileStore.setProfileBytes(stored, unsaved.value().constData(), unsaved.value().size());
    else if (!zuvComposerMode && !profileStore.loadProfileFile(stored))
        return fail(tr("Unable to load profile from disk for user %1.").arg(name));
    QByteArray bytes;
    bool applied = false;
    if (stagedBytes(stored, bytes) &&
        m_api.setUserProfile(static_cast<unsigned int>(user),
                             reinterpret_cast<const unsigned char*>(bytes.constData()),
                             static_cast<unsigned int>(bytes.size())) == ZE_SUCCESS) {
        emit internalStateChanged(user);
        userProfileNames[user] = name;
        applied = true;
    }
    if (!zuvComposerMode)
        profileStore.removeProfile(stored);
    if (!applied)
        return fail(tr("An unexpected error occurred when attempting to apply the user profile for %1.  The "
                       "file may been corrupted.")
                        .arg(name));
    return true;
}

bool ZuvEngineWidget::saveUserProfile(int user, bool fromStore) {
    if (!connected)
        return false;
    const auto mapped = userProfileNames.constFind(user);
    if (mapped == userProfileNames.constEnd())
        return false;
    const QString name = mapped.value();
    const std::string stored = toStd(name);
    if (zuvComposerMode) {
        emit profileSaved(user, name);
        return true;
    }
    if (!fromStore) {
        const QString unavailable =
            tr("An unexpected error occurred while requesting the user's current profile data from Zuvion "
               "ZuvEngine.");
        ZuvEngineEventHandle event = currentProfileEvent(user, unavailable);
        if (!event)
            return false;
        QByteArray bytes;
        profileEventBytes(event, bytes);
        freeEvent(event);
        // No bytes would empty the saved file: the old one is kept instead.
        if (bytes.isEmpty())
            return fail(unavailable);
        if (!profileStore.setProfileBytes(stored, bytes.constData(), bytes.size()))
            return fail(tr("An unexpected error occurred while saving user profile for user %1.").arg(name));
    }
    if (!writeStaged(name))
        return failProfileWrite(
            tr("An error occurred while attempting to save user profile to disk for user %1.").arg(name));
    emit profileSaved(user, name);
    return true;
}

bool ZuvEngineWidget::writeStaged(const QString& name) {
    const std::string stored = toStd(name);
    const bool written = profileStore.saveProfileFile(stored);
    QByteArray bytes;
    if (written)
        m_unsavedProfiles.remove(name);
    else if (stagedBytes(stored, bytes))
        m_unsavedProfiles.insert(name, bytes); // for a later save (a full disk may have room then)
    profileStore.removeProfile(stored);
    return written;
}

bool ZuvEngineWidget::saveUnsavedProfiles() {
    // Straight to their files, whatever the connection: the kept bytes are
    // those of local profiles, and against a remote engine the store's
    // memory holds the remote side's profiles.
    const QStringList names = m_unsavedProfiles.keys();
    for (const QString& name : names) {
        const QByteArray bytes = m_unsavedProfiles.value(name);
        if (profileStore.writeProfileFile(toStd(name), bytes.constData(),
                                          static_cast<std::size_t>(bytes.size())))
            m_unsavedProfiles.remove(name);
        else
            failProfileWrite(
                tr("An error occurred while attempting to save user profile to disk for user %1.").arg(name));
    }
    return m_unsavedProfiles.isEmpty();
}

QStringList ZuvEngineWidget::unsavedProfiles() const {
    return m_unsavedProfiles.keys();
}

bool ZuvEngineWidget::saveAllUserProfiles() {
    bool all = true;
    // A copy: a slot on profileSaved may change the map.
    const QList<int> users = userProfileNames.keys();
    for (const int user : users)
        all = saveUserProfile(user, false) && all;
    // What an earlier save could not write, unless written just now.
    return saveUnsavedProfiles() && all;
}

bool ZuvEngineWidget::saveUserProfileAs(int user, QString name) {
    if (!connected)
        return false;
    // A name that can never be a file would leave the user mapped to a
    // profile that no save can write.
    if (name.isEmpty() || !profileStore.isValidName(toStd(name)))
        return fail(tr("Invalid user profile name."));
    userProfileNames.remove(user);
    if (isProfileInUse(name))
        return fail(tr("User %1 is currently using another attached headset.").arg(name));
    userProfileNames[user] = name;
    if (saveUserProfile(user, false))
        return true;
    // Bytes that could not be written are kept under the name, which the
    // user then works on as on any profile whose save failed; without them
    // the name would point at nothing.
    if (!m_unsavedProfiles.contains(name))
        userProfileNames.remove(user);
    return false;
}

bool ZuvEngineWidget::removeUserProfile(QString name) {
    const std::string stored = toStd(name);
    const bool unsaved = !zuvComposerMode && m_unsavedProfiles.remove(name) > 0;
    const bool removed =
        zuvComposerMode ? profileStore.removeProfile(stored) : profileStore.deleteProfileFile(stored);
    if (!removed && !unsaved)
        return fail(tr("Unable to remove the saved profile of user %1.").arg(name));
    int user = -1;
    if (userOfProfile(name, user))
        userProfileNames.remove(user);
    return true;
}

bool ZuvEngineWidget::savedProfileNames(QStringList& out) {
    std::vector<std::string> names;
    const bool found =
        zuvComposerMode ? profileStore.listProfiles(names) : profileStore.listDirectory(names, false) > 0;
    QStringList listed;
    for (const std::string& name : names) {
        // A file name that is no UTF-8 could be listed but never loaded or
        // removed by the name shown: such a file is left out.
        const QString shown = QString::fromStdString(name);
        if (shown.toStdString() == name)
            listed.append(shown);
    }
    // A profile that could not be written is still there to be chosen.
    if (!zuvComposerMode) {
        for (const QString& unsaved : m_unsavedProfiles.keys())
            if (!listed.contains(unsaved))
                listed.append(unsaved);
    }
    // The folder lists its files in no particular order.
    std::sort(listed.begin(), listed.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    out.append(listed);
    return found;
}

bool ZuvEngineWidget::isProfileInUse(QString name) {
    int user = -1;
    return userOfProfile(name, user);
}

bool ZuvEngineWidget::userOfProfile(QString name, int& user) {
    for (auto it = userProfileNames.constBegin(); it != userProfileNames.constEnd(); ++it) {
        if (it.value() == name) {
            user = it.key();
            return true;
        }
    }
    return false;
}

bool ZuvEngineWidget::profileOfUser(int user, QString& name) {
    name = userProfileNames.value(user);
    return userProfileNames.contains(user);
}

int ZuvEngineWidget::applyBaseProfile(int user) {
    return m_api.setUserProfile(static_cast<unsigned int>(user),
                                reinterpret_cast<const unsigned char*>(baseProfile.constData()),
                                static_cast<unsigned int>(baseProfile.size()));
}

bool ZuvEngineWidget::loadProfileFromFile(int user, QString path) {
    if (!connected || zuvComposerMode)
        return false;
    const std::string file = toStd(path);
    const QString unreadable = tr("An error occurred while attempting to read from %1.").arg(path);
    int size = 0;
    if (!getFileSize(file, &size))
        return fail(unreadable);
    QByteArray bytes(size, '\0');
    if (!readFileToBuffer(file, bytes.data(), static_cast<unsigned>(size)))
        return fail(unreadable);
    if (m_api.setUserProfile(static_cast<unsigned int>(user),
                             reinterpret_cast<const unsigned char*>(bytes.constData()),
                             static_cast<unsigned int>(bytes.size())) != ZE_SUCCESS)
        return fail(tr("The specified headset is not valid."));
    return true;
}

bool ZuvEngineWidget::saveProfileToFile(int user, QString path) {
    if (!connected || zuvComposerMode)
        return false;
    ZuvEngineEventHandle event =
        currentProfileEvent(user, tr("Unable to retrieve user profile for the requested headset."));
    if (!event)
        return false;
    QByteArray bytes;
    profileEventBytes(event, bytes);
    freeEvent(event);
    std::error_code why;
    if (!writeBufferToFile(toStd(path), bytes.constData(), bytes.size(), &why))
        return fail(withWriteFailureReason(tr("An error occurred while attempting to write to %1.").arg(path),
                                           why, QFileInfo(path).absolutePath()));
    return true;
}

void ZuvEngineWidget::onProfileAcquired(int headsetID, QByteArray profileBytes) {
    const auto mapped = userProfileNames.constFind(headsetID);
    if (mapped == userProfileNames.constEnd())
        return;
    const QString name = mapped.value();
    // The engine sends no bytes when it could not convert the profile; the
    // saved file then stays as it was instead of being emptied.
    if (profileBytes.isEmpty())
        return;
    if (profileStore.setProfileBytes(toStd(name), profileBytes.constData(), profileBytes.size()))
        emit profileSaved(headsetID, name);
}

} // namespace Zuvion
