#pragma once

namespace kora {

// How far a computed path goes: to the goal, to the reachable point nearest to it, or nowhere.
enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

}  // namespace kora
