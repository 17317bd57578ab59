// The faults the safe writer's tests inject, one at each step of a replace, with what the save
// must then leave and say. The POSIX and the Windows tests both run this table, each at the
// steps its writer takes, turning each fault into its own system's error.
#pragma once

#include <string>

namespace telvar::testing_support {

enum class WriteStep {
    Create,      // the new file in the target's folder
    Write,       // its contents
    Owner,       // the old file's owner and group (POSIX)
    Attributes,  // the old file's extended attributes, or its marks on Windows
    Mode,        // the old file's mode (POSIX)
    FlushFile,   // the new file to disk
    Close,       // the new file, before it takes the name
    Name,        // the rename over the old file
    FlushFolder  // the folder, after it (POSIX; a Windows rename is flushed as it is made)
};

enum class Fault {
    NoSpace,      // the disk is full
    DeviceError,  // the device fails
    Refused,      // the file system or the user's rights say no
};

enum class Left {
    OldFile,           // the target as it was, and no temporary file
    NewFile,           // the new contents, reported as saved
    NewFileUnflushed,  // the new contents, reported as not yet safe from a power cut
};

struct WriteFaultCase {
    WriteStep step;
    Fault fault;
    Left left;
    // What the failure says, FOLDER standing for the folder's name; empty for a save reported
    // done.
    std::string reason;
};

inline const WriteFaultCase kWriteFaultCases[] = {
    {WriteStep::Create, Fault::NoSpace, Left::OldFile, "No space left on device"},
    {WriteStep::Create, Fault::Refused, Left::OldFile, "FOLDER: Permission denied"},
    {WriteStep::Write, Fault::NoSpace, Left::OldFile, "No space left on device"},
    {WriteStep::Write, Fault::DeviceError, Left::OldFile, "Input/output error"},
    {WriteStep::Owner, Fault::Refused, Left::NewFile, ""},
    {WriteStep::Owner, Fault::DeviceError, Left::OldFile, "Input/output error"},
    {WriteStep::Attributes, Fault::Refused, Left::NewFile, ""},
    {WriteStep::Attributes, Fault::DeviceError, Left::OldFile, "Input/output error"},
    {WriteStep::Mode, Fault::Refused, Left::NewFile, ""},
    {WriteStep::Mode, Fault::DeviceError, Left::OldFile, "Input/output error"},
    {WriteStep::FlushFile, Fault::DeviceError, Left::OldFile, "Input/output error"},
    {WriteStep::Close, Fault::DeviceError, Left::OldFile, "Input/output error"},
    {WriteStep::Name, Fault::DeviceError, Left::OldFile, "Input/output error"},
    {WriteStep::Name, Fault::Refused, Left::OldFile, "Permission denied"},
    {WriteStep::FlushFolder, Fault::DeviceError, Left::NewFileUnflushed, "Input/output error"},
};

// The reason with FOLDER replaced by the folder's name.
inline std::string reasonIn(const WriteFaultCase& fault, const std::string& folder) {
    std::string reason = fault.reason;
    if (const auto at = reason.find("FOLDER"); at != std::string::npos) {
        reason.replace(at, 6, folder);
    }
    return reason;
}

}  // namespace telvar::testing_support
