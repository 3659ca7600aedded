#include "controlpanel/suites/mentrix/core/CubeWorld.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <optional>

namespace Zuvion {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A cursor over one line's bytes, reading numbers as C's "%d" and "%f" would
// in the C locale: leading blanks skipped, an optional sign, then the digits;
// whatever follows the last wanted number is ignored.
class LineCursor {
public:
    explicit LineCursor(const QByteArray& line) : m_at(line.constData()), m_end(m_at + line.size()) {}

    bool skipKeyword(const char* keyword) {
        for (; *keyword; ++keyword, ++m_at) {
            if (m_at == m_end || *m_at != *keyword)
                return false;
        }
        return true;
    }

    std::optional<int> integer() {
        skipBlanksAndPlus();
        int value = 0;
        const auto [end, ec] = std::from_chars(m_at, m_end, value);
        if (ec != std::errc())
            return std::nullopt;
        m_at = end;
        return value;
    }

    std::optional<float> real() {
        skipBlanksAndPlus();
        float value = 0.0f;
        const auto [end, ec] = std::from_chars(m_at, m_end, value, std::chars_format::general);
        if (ec != std::errc() || !std::isfinite(value))
            return std::nullopt;
        m_at = end;
        return value;
    }

private:
    void skipBlanksAndPlus() {
        while (m_at != m_end && isBlank(*m_at))
            ++m_at;
        // from_chars takes a minus sign only.
        if (m_at != m_end && *m_at == '+' && m_at + 1 != m_end && *(m_at + 1) != '-')
            ++m_at;
    }

    const char* m_at;
    const char* m_end;
};

class WorldReader {
public:
    WorldReader(QIODevice& device, QString* error) : m_device(device), m_error(error) {}

    bool read(std::vector<Sector>& sectors) {
        const std::optional<int> sectorCount = count("NUMSECTORS", MAX_WORLD_SECTORS);
        if (!sectorCount)
            return false;
        std::vector<Sector> read(static_cast<std::size_t>(*sectorCount));
        for (Sector& sector : read) {
            const std::optional<int> triangleCount = count("NUMPOLLIES", MAX_SECTOR_TRIANGLES);
            if (!triangleCount)
                return false;
            sector.triangles.resize(static_cast<std::size_t>(*triangleCount));
            for (WorldTriangle& triangle : sector.triangles) {
                for (WorldVertex& vertex : triangle.vertex) {
                    if (!readVertex(vertex))
                        return false;
                }
            }
        }
        sectors.swap(read);
        return true;
    }

private:
    // The next line that is neither empty nor a comment, without its line
    // ending; nothing at the end of the data or for an overlong line.
    std::optional<QByteArray> nextLine() {
        char buffer[MAX_WORLD_LINE + 2];
        while (true) {
            const qint64 length = m_device.readLine(buffer, sizeof buffer);
            if (length <= 0) {
                if (m_error)
                    *m_error = QStringLiteral("the file ends early, after line %1").arg(m_lineNumber);
                return std::nullopt;
            }
            ++m_lineNumber;
            QByteArray line(buffer, static_cast<int>(length));
            const bool ended = line.endsWith('\n');
            if (ended)
                line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
            if (!ended && !m_device.atEnd()) {
                fail(QStringLiteral("the line is longer than %1 bytes").arg(MAX_WORLD_LINE));
                return std::nullopt;
            }
            if (!line.isEmpty() && line.at(0) != '/')
                return line;
        }
    }

    std::optional<int> count(const char* keyword, int maximum) {
        const std::optional<QByteArray> line = nextLine();
        if (!line)
            return std::nullopt;
        LineCursor cursor(*line);
        const std::optional<int> value = cursor.skipKeyword(keyword) ? cursor.integer() : std::nullopt;
        if (!value) {
            fail(QStringLiteral("\"%1 <count>\" expected").arg(QLatin1String(keyword)));
            return std::nullopt;
        }
        if (*value < 0 || *value > maximum) {
            fail(
                QStringLiteral("%1 %2 is outside 0-%3").arg(QLatin1String(keyword)).arg(*value).arg(maximum));
            return std::nullopt;
        }
        return value;
    }

    bool readVertex(WorldVertex& vertex) {
        const std::optional<QByteArray> line = nextLine();
        if (!line)
            return false;
        LineCursor cursor(*line);
        float* fields[] = {&vertex.x, &vertex.y, &vertex.z, &vertex.u, &vertex.v};
        for (float* field : fields) {
            const std::optional<float> value = cursor.real();
            if (!value) {
                fail(QStringLiteral("five finite numbers \"x y z u v\" expected"));
                return false;
            }
            *field = *value;
        }
        return true;
    }

    void fail(const QString& what) {
        if (m_error)
            *m_error = QStringLiteral("line %1: %2").arg(m_lineNumber).arg(what);
    }

    QIODevice& m_device;
    QString* m_error;
    int m_lineNumber = 0;
};

} // namespace

bool readCubeWorld(QIODevice& device, std::vector<Sector>& sectors, QString* error) {
    sectors.clear();
    return WorldReader(device, error).read(sectors);
}

} // namespace Zuvion
