// One installation's copies: staged beside their places, committed together with their record, or undone.
#include "setup/InstallCopy.h"

#include "setup/FileCopy.h"
#include "setup/SetupSteps.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace setup {
namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

InstallCopy::InstallCopy(std::string sourceDir, std::string installDir)
    : sourceDir_(std::move(sourceDir)), installDir_(std::move(installDir)), previous_(InstallManifest::Read(installDir_)) {}

InstallCopy::~InstallCopy() = default;

bool InstallCopy::StageBytes(const std::string& target, std::string_view bytes, unsigned mode) {
    auto file = std::make_unique<platform::ReplacementFile>();
    errno = 0;
    if (!file->Create(target, mode) || !file->Append(bytes.data(), bytes.size())) {
        failure_ = "Setup could not write " + target + " (" + Reason(errno) + ").";
        return false;
    }
    staged_.push_back(Staged{target, std::move(file)});
    return true;
}

CopyOutcome InstallCopy::Stage(std::string_view name) {
    const std::string wanted = installDir_ + "/" + std::string(name);
    std::string target = platform::FindExistingFile(wanted);
    if (!target.empty() && IsKeptDataFile(name)) {
        // A kept file that is still the copy an earlier installation wrote stays on the record.
        const std::string kept = std::string(platform::FileNameOf(target));
        if (previous_ && previous_->HoldsCopy(installDir_, kept)) manifest_.Add(kept, previous_->Find(kept)->identity);
        return CopyOutcome::Kept;
    }
    if (target.empty()) target = wanted;
    const std::string found = platform::FindExistingFile(sourceDir_ + "/" + std::string(name));
    // A pipe is no regular file, yet it can be read like one.
    const std::string source = found.empty() ? sourceDir_ + "/" + std::string(name) : found;
    std::string bytes;
    unsigned mode = 0644;
    switch (ReadExpanded(source, bytes, mode)) {
    case CopyResult::Copied: break;
    case CopyResult::Damaged:
        failure_ = "Setup could not copy " + std::string(name) + ": the file " + source + " is damaged.";
        return CopyOutcome::Failed;
    default:
        failure_ = "Setup could not copy " + std::string(name) + ": the file " + source + " can not be read.";
        return CopyOutcome::Failed;
    }
    const FileIdentity identity = IdentityOf(bytes);
    // A file there of the same name is replaced only when it is the copy an earlier installation
    // wrote, or holds what this one writes: another file is the user's.
    struct stat st{};
    if (::lstat(target.c_str(), &st) == 0) {
        const std::optional<FileIdentity> there = IdentityOfFile(target);
        const InstallManifest::Entry* written = previous_ ? previous_->Find(platform::FileNameOf(target)) : nullptr;
        const bool ours = written && there == written->identity;
        if (!ours && there != identity) {
            failure_ = "Setup did not write " + target + ", or it was changed since, so Setup will not replace it.";
            return CopyOutcome::Failed;
        }
    }
    if (!StageBytes(target, bytes, mode)) return CopyOutcome::Failed;
    manifest_.Add(std::string(platform::FileNameOf(target)), identity);
    return CopyOutcome::Copied;
}

bool InstallCopy::Commit() {
    if (!StageBytes(installDir_ + "/" + std::string(ManifestName), manifest_.Text(), 0644)) return false;
    struct Done {
        std::string target;
        std::string backup;  // a second name of the file it replaced, or empty
        bool existed;
    };
    std::vector<Done> done;
    bool ok = true;
    for (Staged& staged : staged_) {
        struct stat st{};
        Done step{staged.target, "", ::lstat(staged.target.c_str(), &st) == 0};
        // The file being replaced keeps a second name until every copy is in place.
        if (step.existed && S_ISREG(st.st_mode)) {
            const std::string backup = platform::ReplacementFile::NameBeside(staged.target);
            if (::link(staged.target.c_str(), backup.c_str()) == 0) step.backup = backup;
        }
        errno = 0;
        if (!staged.file->Commit()) {
            failure_ = "Setup could not write " + staged.target + " (" + Reason(errno) + ").";
            if (!step.backup.empty()) ::unlink(step.backup.c_str());
            ok = false;
            break;
        }
        done.push_back(step);
    }
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (ok) {
            if (!it->backup.empty()) ::unlink(it->backup.c_str());
        } else if (!it->backup.empty()) {
            ::rename(it->backup.c_str(), it->target.c_str());
        } else if (!it->existed) {
            ::unlink(it->target.c_str());
        }
    }
    staged_.clear();
    return ok;
}

std::string InstallFailedText(const std::string& installDir, const std::string& failure) {
    return failure + " The installation of Knot! Keepmind! in " + installDir +
           " failed: Setup removed what it had copied and made no menu entries.";
}

}  // namespace setup
