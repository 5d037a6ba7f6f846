#pragma once
// The objectives a mode uses on a map, for the match's start line: the objective components found in the
// map's scene content (its objects, children and the templates they instance), counted by type. Which
// component types are objectives, their words and the modes that use them are content (MapObjectives.json).
#include <string>

namespace kora {

class ContentLibrary;

class MapObjectives {
  public:
    // "2 flags, 1 bomb site", or "no objectives". A problem with the table or the scene goes to `warning`.
    static std::string Describe(ContentLibrary& content, const std::string& map, const std::string& mode,
                                std::string& warning);
};

}  // namespace kora
