#pragma once
// One simulated user's suite parameters, as texts under keys made of the
// suite word, a hyphen and the parameter name ("mentrix-activeActions").
// Filled with the suites' defaults at construction and kept in memory only,
// so every start of the simulator begins from the defaults.
//
// Keys come from clients, and reading an absent key inserts it, so the table
// is bounded: a key longer than kMaxKeyLength, or a new key once
// kMaxAddedKeys have joined the defaults, is neither read into the table nor
// stored. Used on the GUI thread only; no locking.

#include <QHash>
#include <QObject>
#include <QString>

namespace Zuvion::Composer {

class VirtualProfile : public QObject {
public:
    static constexpr int kMaxKeyLength = 256;
    static constexpr int kMaxAddedKeys = 1024;

    explicit VirtualProfile(const QString& name);

    QString name() const { return m_name; }
    // The text of the key. An absent key is inserted with the empty text
    // (within the bounds above) and the empty text is returned.
    QString value(const QString& key);
    // Inserts the key or replaces its text. Past the bounds nothing is
    // stored and a diagnostic log line says so.
    void setValue(const QString& key, const QString& text);
    // Number of keys held, the defaults included.
    int keyCount() const { return m_parameters.size(); }
    // Whether the key is held; does not insert it.
    bool contains(const QString& key) const { return m_parameters.contains(key); }

private:
    bool mayInsert(const QString& key) const;
    void fillDefaults();

    const QString m_name;
    QHash<QString, QString> m_parameters;
    int m_defaultCount = 0;
};

} // namespace Zuvion::Composer
