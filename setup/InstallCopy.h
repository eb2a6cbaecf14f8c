// One installation's copies: each file written beside its place, and all of them put in place together or none.
#pragma once

#include "setup/InstallManifest.h"

#include "platform/Files.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

enum class CopyOutcome { Copied, Kept, Failed };

// Stage() copies one distribution file from the source directory (expanding it when
// compressed) into a new file beside its place in the installation directory; a kept data file
// that exists already is left alone, and any other file of the same name there is replaced only
// when an earlier installation wrote it (and it is unchanged) or it holds the same contents:
// another file fails the copy. Commit() then puts every staged file in place, together
// with the record of what this installation wrote (InstallManifest), and removes the files they
// replaced. When a step fails nothing stays changed: the staged files go, and a commit that
// fails part way puts the replaced files back and removes the new ones. Files not committed
// when the object goes are removed.
class InstallCopy {
public:
    InstallCopy(std::string sourceDir, std::string installDir);
    ~InstallCopy();
    InstallCopy(const InstallCopy&) = delete;
    InstallCopy& operator=(const InstallCopy&) = delete;

    CopyOutcome Stage(std::string_view name);
    bool Commit();
    // Removes the staged files now (an aborted or failed copy).
    void Discard() { staged_.clear(); }
    // Why the last Stage() or Commit() failed, in a sentence naming the file.
    const std::string& failure() const { return failure_; }

private:
    struct Staged {
        std::string target;  // the file's path in the installation directory
        std::unique_ptr<platform::ReplacementFile> file;
    };
    bool StageBytes(const std::string& target, std::string_view bytes, unsigned mode);

    std::string sourceDir_;
    std::string installDir_;
    std::optional<InstallManifest> previous_;
    InstallManifest manifest_;
    std::vector<Staged> staged_;
    std::string failure_;
};

// The message of an installation whose copies failed.
std::string InstallFailedText(const std::string& installDir, const std::string& failure);

}  // namespace setup
