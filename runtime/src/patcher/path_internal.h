// The runtime's folder table and search path, for the patcher loader and the Session.
#pragma once

#include <string>
#include <vector>

#include "loom/loom.h"

namespace loom::rt {

// The search path is: the folders of loaded patches, then the folders added by the user
// (--path), then the current folder. Adding a folder twice keeps its first place.
enum class SearchRole { PatchFolder, UserFolder };
void search_path_add(const std::string &folder, SearchRole role);
void search_path_remove(const std::string &folder);
std::vector<std::string> search_path();

// The absolute, normalised form of a name (relative names count from the current folder).
std::string absolute_name(const std::string &name);
// The four-character type of a file from its extension ('fold' for a folder, 0 if unknown).
t_fourcc file_type_of(const std::string &name, bool folder);

}  // namespace loom::rt
