#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace device {

// How the player answers a permission request.
enum class PermissionAnswer { Grant, Deny, NoAnswer };

// Runtime permissions (the notification permission). Nothing is granted at first; a request is recorded
// and answered as scripted (granted by default), the answer taking effect at once.
class Permissions {
public:
    Permissions() = delete;

    static bool HasUserAuthorized(std::string_view permission);
    static void RequestUserPermission(std::string_view permission);

    static void SetGranted(std::string_view permission, bool granted);
    static void SetAnswer(PermissionAnswer answer);
    static const std::vector<std::string>& requests();
    static void Reset();
};

} // namespace device
