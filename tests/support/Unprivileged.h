// Runs a piece of a test where file permissions apply. Root is not stopped by them, so as root
// the piece runs in a child process that has become the unprivileged user "nobody".
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// Runs `body` in this process, or as root in a child process as "nobody"; returns what it
// returned (empty when every check held, else what failed), or nullopt when the privileges
// could not be dropped (the caller skips). Files the child must reach need permissions that
// let "nobody" get to them.
std::optional<std::string> RunWherePermissionsApply(const std::function<std::string()>& body);

// Whether `body` will run as another user, so files it must reach need opening up.
bool PermissionsNeedAnotherUser();

}  // namespace testing_support
