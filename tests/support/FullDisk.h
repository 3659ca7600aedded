#pragma once
// Writers of profile and store files that fail one step of a write the way
// the system does: FailingDisk with the error given (a read-only disk or a
// folder that is not ours refuses the temporary file's creation with EROFS
// or EACCES), FullDisk as a full disk does (the write stops half-way, or the
// flush or the sync answers ENOSPC).

#include "model/ProfileFiles.h"

#include <cerrno>

namespace ZuvTest {

class FailingDisk : public Zuvion::FileWriteOps {
public:
    enum Step { CREATE, WRITE, FLUSH, SYNC };
    FailingDisk(Step step, int error) : m_step(step), m_error(error) {}

    int create(std::string& pattern) const override {
        return m_step == CREATE ? fail() : FileWriteOps::create(pattern);
    }
    std::size_t write(std::FILE* file, const char* data, std::size_t size) const override {
        if (m_step != WRITE)
            return FileWriteOps::write(file, data, size);
        const std::size_t half = FileWriteOps::write(file, data, size / 2);
        errno = m_error;
        return half;
    }
    int flush(std::FILE* file) const override { return m_step == FLUSH ? fail() : FileWriteOps::flush(file); }
    int sync(std::FILE* file) const override { return m_step == SYNC ? fail() : FileWriteOps::sync(file); }

private:
    int fail() const {
        errno = m_error;
        return -1;
    }
    Step m_step;
    int m_error;
};

class FullDisk : public FailingDisk {
public:
    explicit FullDisk(Step step = WRITE) : FailingDisk(step, ENOSPC) {}
};

} // namespace ZuvTest
