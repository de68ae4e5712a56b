#pragma once
// The one suite every FileSystem implementation passes. It is a value-
// parameterised suite: each test binary instantiates it once per
// implementation, with a factory for that implementation's environment, e.g.
//   INSTANTIATE_TEST_SUITE_P(Memory, FilesContract,
//   testing::Values(&MakeMemoryFiles));
#include "platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// One implementation under test, with a folder of its own that goes with it.
class FilesContractEnv {
public:
    virtual ~FilesContractEnv() = default;
    virtual wv::FileSystem& Files() = 0;
    // An empty folder for this test, as a path for Files() without a trailing
    // separator; it is removed with the environment.
    virtual std::string Folder() = 0;
    virtual void MakeFolder(const std::string& path) = 0;
    // The names of the entries directly in folder, sorted.
    virtual std::vector<std::string> List(const std::string& folder) = 0;
    // Whether a file open for reading through Files() can be neither opened
    // again nor replaced while it is open (Windows' share mode 0).
    virtual bool OpenIsExclusive() = 0;
    // Gives the file the read-only attribute, so that it cannot be replaced.
    // False when the implementation has no such thing; tests needing it are
    // then skipped.
    virtual bool MakeReadOnly(const std::string& path) = 0;
    // Leaves in target's folder what a change cut off while writing target (its process ended
    // before the file could be deleted) leaves there: a file under a name CreateReplacing gives
    // its new files, different for each number. Returns the name, no folder part.
    virtual std::string LeaveLeftover(const std::string& target, int number) = 0;
    // Holds the file open as another process writing it would, until the result is destroyed.
    virtual std::shared_ptr<void> HoldOpen(const std::string& path) = 0;
};

using FilesContractFactory = std::unique_ptr<FilesContractEnv> (*)();

class FilesContract : public testing::TestWithParam<FilesContractFactory> {
protected:
    void SetUp() override;
    void TearDown() override;

    wv::FileSystem& Files() { return env_->Files(); }
    // Folder() + "\" + name.
    std::string PathOf(const std::string& name) const;
    // Writes bytes to path through Files() and commits.
    void Put(const std::string& path, const std::vector<uint8_t>& bytes);
    // Reads path whole through Files().
    std::vector<uint8_t> Get(const std::string& path);

    std::unique_ptr<FilesContractEnv> env_;
    std::string folder_;
};
