#pragma once
// Outputs pinned on fixed recordings: a regression guard for speed work, not
// a derivation. A test collects one row of numbers per step (a block, an
// epoch) and compares the rows with the pins committed in tests/data/pinned,
// within a relative tolerance: the maths library and the transforms pick
// code paths by processor, which may move last bits on another machine.
//
// Every check also writes what it got into <build>/pinned/<name>.txt, so a
// deliberate change of a detection's output is pinned again by running the
// test and copying that file over the committed one (tests/data/pinned/
// README.md). Each detection has pin files of its own, so that a change of
// one detection needs only its own files refreshed.
//
// File format: '#' lines are comments; each other line is
// "<first step> <steps> <value> ...": that many consecutive steps holding
// the same values.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ZuvTest {

class PinnedSeries {
public:
    // name: the pin file's name without ".txt"; about: one comment line that
    // says what the rows hold.
    PinnedSeries(std::string name, std::string about) : m_name(std::move(name)), m_about(std::move(about)) {}

    void add(std::vector<double> row) { m_rows.push_back(std::move(row)); }
    const std::vector<std::vector<double>>& rows() const { return m_rows; }
    const std::string& name() const { return m_name; }

    // The rows in the file format, consecutive equal rows joined.
    std::string text() const {
        std::string out = "# " + m_about + "\n";
        for (std::size_t i = 0; i < m_rows.size();) {
            std::size_t n = 1;
            while (i + n < m_rows.size() && m_rows[i + n] == m_rows[i])
                ++n;
            out += std::to_string(i) + " " + std::to_string(n);
            for (const double v : m_rows[i])
                out += " " + number(v);
            out += "\n";
            i += n;
        }
        return out;
    }

    // The file's rows, one per step; false with a reason for a malformed file.
    static bool parse(const std::string& text, std::vector<std::vector<double>>& rows, std::string& why) {
        rows.clear();
        std::istringstream in(text);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::size_t first = 0, steps = 0;
            if (!(fields >> first >> steps) || first != rows.size() || steps == 0) {
                why = "line " + std::to_string(number) + " does not continue the steps before it";
                return false;
            }
            std::vector<double> values;
            for (std::string field; fields >> field;)
                values.push_back(std::strtod(field.c_str(), nullptr));
            rows.insert(rows.end(), steps, values);
        }
        return true;
    }

private:
    // Floats (every state field) print as floats, other values in full.
    static std::string number(double v) {
        char buffer[64];
        const float f = static_cast<float>(v);
        const auto result = static_cast<double>(f) == v ? std::to_chars(buffer, buffer + sizeof buffer, f)
                                                        : std::to_chars(buffer, buffer + sizeof buffer, v);
        return std::string(buffer, result.ptr);
    }

    std::string m_name;
    std::string m_about;
    std::vector<std::vector<double>> m_rows;
};

// Where a check leaves what it got.
inline std::filesystem::path pinnedOutputFolder() {
    return std::filesystem::path(ZUV_BUILD_DIR) / "pinned";
}

// Writes the series into the build folder, then expects every step's values
// within tolerance x max(1, |pinned value|) of the committed pins.
inline void expectPinned(const PinnedSeries& got, double tolerance = 1e-5) {
    const std::filesystem::path written = pinnedOutputFolder() / (got.name() + ".txt");
    std::error_code ec;
    std::filesystem::create_directories(written.parent_path(), ec);
    std::ofstream(written, std::ios::binary) << got.text();
    const std::filesystem::path pinned =
        std::filesystem::path(ZUV_TEST_DATA_DIR) / "pinned" / (got.name() + ".txt");
    const std::string refresh = "; what this build gives is in " + written.string() +
                                " (copy it over the pin file to pin it: tests/data/pinned/README.md)";

    std::ifstream in(pinned, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << "no pin file " << pinned << refresh;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<double>> want;
    std::string why;
    ASSERT_TRUE(PinnedSeries::parse(text, want, why)) << pinned << ": " << why;

    const auto& rows = got.rows();
    EXPECT_EQ(rows.size(), want.size()) << got.name() << ": steps" << refresh;
    int reported = 0;
    for (std::size_t i = 0; i < std::min(rows.size(), want.size()) && reported < 10; ++i) {
        bool same = rows[i].size() == want[i].size();
        for (std::size_t k = 0; same && k < rows[i].size(); ++k) {
            const double w = want[i][k], g = rows[i][k];
            same =
                std::abs(g - w) <= tolerance * std::max(1.0, std::abs(w)) || (std::isnan(g) && std::isnan(w));
        }
        if (!same) {
            std::ostringstream row;
            for (std::size_t k = 0; k < std::max(rows[i].size(), want[i].size()); ++k)
                row << " [" << (k < want[i].size() ? want[i][k] : NAN) << " -> "
                    << (k < rows[i].size() ? rows[i][k] : NAN) << "]";
            ADD_FAILURE() << got.name() << ": step " << i << " pinned -> got:" << row.str() << refresh;
            ++reported;
        }
    }
}

} // namespace ZuvTest
