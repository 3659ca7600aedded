#pragma once
// A writer of profile and store files that fails one step of a write the
// way a full disk does: the write stops half-way, or the flush or the sync
// answers ENOSPC.

#include "model/ProfileFiles.h"

#include <cerrno>

namespace ZuvTest {

class FullDisk : public Zuvion::FileWriteOps {
public:
    enum Step { WRITE, FLUSH, SYNC };
    explicit FullDisk(Step step = WRITE) : m_step(step) {}

    std::size_t write(std::FILE* file, const char* data, std::size_t size) const override {
        if (m_step != WRITE)
            return FileWriteOps::write(file, data, size);
        const std::size_t half = FileWriteOps::write(file, data, size / 2);
        errno = ENOSPC;
        return half;
    }
    int flush(std::FILE* file) const override { return m_step == FLUSH ? fail() : FileWriteOps::flush(file); }
    int sync(std::FILE* file) const override { return m_step == SYNC ? fail() : FileWriteOps::sync(file); }

private:
    static int fail() {
        errno = ENOSPC;
        return -1;
    }
    Step m_step;
};

} // namespace ZuvTest
