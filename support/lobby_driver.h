#pragma once
// Drives a runtime's UI as a player does: finds controls by scene path, taps them through the event system
// at the centre of their rectangle, types into fields and picks drop-down options. A control that is
// hidden, covered by another element or not interactable cannot be used: the call fails and error() names
// the control and why. It never writes a component's fields, so what works here works for a player.
//
// Paths start with a root object of the active scene (or of the objects kept across loads); "[n]" picks
// the n-th child, for rows of a list that share a name: "Canvas/Windows/Join/RoomList/[2]/JoinButton".

#include <optional>
#include <string>
#include <string_view>

namespace kora {

class GameObject;
class Runtime;

class LobbyDriver {
  public:
    explicit LobbyDriver(Runtime& runtime) : runtime_(runtime) {}

    // The object at `path`, active or not; null when there is none.
    GameObject* Resolve(std::string_view path) const;
    // Why the control at `path` cannot be tapped now; empty when it can.
    std::string Unusable(std::string_view path) const;
    bool CanUse(std::string_view path) const { return Unusable(path).empty(); }

    bool Tap(std::string_view path);
    // Tap to focus, type, submit.
    bool Type(std::string_view path, std::string_view text);
    // Tap to open the list, then tap option `index`.
    bool Pick(std::string_view path, int index);
    // Presses a slider where its track shows `value` (the control then clamps and rounds as it does for a
    // finger), at the height of its centre.
    bool SlideTo(std::string_view path, float value);

    // The text of the Text on the object or, failing that, the first one below it ("" when none).
    std::string TextOf(std::string_view path) const;
    // Index of the first child of `listPath` whose `labelPath` (relative to the child) shows `text`; -1 if
    // none.
    int FindRow(std::string_view listPath, std::string_view labelPath, std::string_view text) const;
    // The path of the first button, shown or not, whose authored click calls `method` (with `intArgument`
    // when given); "" when the scenes have none. Finds a control by what it does, where its place is not
    // fixed yet.
    std::string FindButton(std::string_view method, std::optional<int> intArgument = std::nullopt) const;
    // The path Resolve reads back to `go` ("[n]" where a sibling before it has the same name).
    std::string PathOf(const GameObject& go) const;

    const std::string& error() const { return error_; }

  private:
    bool Fail(std::string message);
    Runtime& runtime_;
    std::string error_;
};

}  // namespace kora
