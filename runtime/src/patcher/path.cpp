// Files and folders: small integer path ids for folders, the search path, file lookup with
// types and folder listings in name order.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "patcher/path_internal.h"

namespace fs = std::filesystem;

namespace loom::rt {
namespace {

// Ids start at 1, so 32767 is both the largest positive short and the most folders the table can
// number, with 0 left free to mean failure.
constexpr long kMostFolders = 32767;  // path ids are 16-bit

struct FolderTable {
  // Guards all three lists and is not recursive: code holding it must not call folder_id or
  // folder_of, which take it themselves.
  std::mutex lock;
  // Only ever appended to, so an id once handed out keeps naming the same folder, even after
  // search_path_remove drops that folder from the search lists.
  std::vector<std::string> folders;  // path id i + 1 is folders[i]
  std::vector<std::string> patchFolders, userFolders;
};

FolderTable &table() {
  static FolderTable t;
  return t;
}

// The id of a folder, made on first use; 0 when the table is full.
short folder_id(const std::string &folder) {
  FolderTable &t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto at = std::find(t.folders.begin(), t.folders.end(), folder);
  if (at != t.folders.end()) return static_cast<short>(at - t.folders.begin() + 1);
  // Tested after the lookup, so a full table still answers for folders it already knows.
  if (static_cast<long>(t.folders.size()) >= kMostFolders) return 0;
  t.folders.push_back(folder);
  return static_cast<short>(t.folders.size());
}

bool folder_of(short id, std::string &folder) {
  FolderTable &t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  if (id < 1 || id > static_cast<long>(t.folders.size())) return false;
  // Copied out under the lock, because a reference into the vector could dangle once another
  // thread adds a folder.
  folder = t.folders[id - 1];
  return true;
}

// Copies `text` into a caller's buffer of `size` bytes; refuses what does not fit.
bool copy_out(const std::string &text, char *out, size_t size) {
  // The terminator counts too: five characters need a size of six. A refused copy leaves the
  // buffer untouched.
  if (!out || text.size() + 1 > size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// The length of a caller's name, or -1 when it has no end within `size` bytes.
long bounded_length(const char *name, size_t size) {
  if (!name) return -1;
  size_t n = strnlen(name, size);
  return n == size ? -1 : static_cast<long>(n);
}

std::string join(const std::string &folder, const std::string &name) {
  // An empty name means the folder itself, which path_topathname relies on when it is given no
  // file.
  if (name.empty()) return folder;
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool is_folder(const std::string &name) {
  std::error_code ec;
  return fs::is_directory(name, ec);
}

bool exists(const std::string &name) {
  std::error_code ec;
  return fs::exists(name, ec);
}

bool accepts(t_fourcc type, const t_fourcc *types, short count) {
  // No list accepts everything, even the type 0 of unknown files; with a list, 0 passes only if
  // listed.
  if (!types || count <= 0) return true;
  return std::find(types, types + count, type) != types + count;
}

bool has_extension(const std::string &name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  // The dot must come after the first character of the last part: "/a.b/c" has no extension
  // because its dot is in the folder, and neither has "/a/.rc".
  return dot != std::string::npos && dot > start;
}

// Splits an absolute name into its folder's id and its last part.
bool split(const std::string &absolute, short *path, std::string &last) {
  fs::path p(absolute);
  // "/a/b.txt" gives the folder "/a" and "b.txt"; the root has no parent to split off, so it gives
  // "/" and an empty last part.
  std::string folder = p.has_relative_path() ? p.parent_path().string() : "/";
  last = p.has_relative_path() ? p.filename().string() : "";
  short id = folder_id(folder);
  if (!id) return false;
  *path = id;
  return true;
}

struct FolderListing {
  struct Entry {
    std::string name;
    t_fourcc type;
  };
  std::vector<Entry> entries;
  size_t next = 0;
};

}  // namespace

std::string absolute_name(const std::string &name) {
  std::error_code ec;
  fs::path p = fs::path(name);
  if (p.is_relative()) p = fs::current_path(ec) / p;
  // Purely textual: links are not followed and the name need not exist. "/a/../b/" becomes "/b/"
  // and then, below, "/b", so that one folder does not get two ids for two spellings.
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

t_fourcc file_type_of(const std::string &name, bool folder) {
  if (folder) return FOUR_CHAR_CODE("fold");
  if (!has_extension(name)) return 0;
  std::string ext = name.substr(name.rfind('.') + 1);
  // Taken as unsigned char because tolower is undefined for negative values, which bytes above 127
  // can be in a plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "maxpat" || ext == "json") return FOUR_CHAR_CODE("JSON");
  if (ext == "txt") return FOUR_CHAR_CODE("TEXT");
  if (ext == "wav") return FOUR_CHAR_CODE("WAVE");
  if (ext == "aif" || ext == "aiff") return FOUR_CHAR_CODE("AIFF");
  return 0;
}

void search_path_add(const std::string &folder, SearchRole role) {
  std::string name = absolute_name(folder);
  FolderTable &t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto &list = role == SearchRole::PatchFolder ? t.patchFolders : t.userFolders;
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

void search_path_remove(const std::string &folder) {
  std::string name = absolute_name(folder);
  FolderTable &t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  // The role is not asked for, so a folder added under both roles leaves both lists.
  for (auto *list : {&t.patchFolders, &t.userFolders})
    list->erase(std::remove(list->begin(), list->end(), name), list->end());
}

std::vector<std::string> search_path() {
  std::vector<std::string> folders;
  {
    FolderTable &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    folders = t.patchFolders;
    folders.insert(folders.end(), t.userFolders.begin(), t.userFolders.end());
  }
  // The current folder is looked up on each call and comes last, unless it was already added, in
  // which case it keeps its earlier place.
  std::string here = absolute_name(".");
  if (std::find(folders.begin(), folders.end(), here) == folders.end()) folders.push_back(here);
  return folders;
}

}  // namespace loom::rt

using namespace loom::rt;

short locatefile_extended(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                          short numtypes) {
  long length = bounded_length(name, MAX_FILENAME_CHARS);
  if (length <= 0 || !outpath) return 1;
  std::string wanted(name, length);
  // "foo" is tried as it stands, then as foo.maxpat, foo.json and foo.txt; a type list of only
  // TEXT leaves "foo" and "foo.txt".
  std::vector<std::string> candidates{wanted};
  if (!has_extension(wanted))
    for (const char *ext : {".maxpat", ".json", ".txt"})
      if (accepts(file_type_of(wanted + ext, false), typelist, numtypes)) candidates.push_back(wanted + ext);
  // An absolute name gets one empty folder, so the loop below runs once and uses the name
  // unjoined.
  std::vector<std::string> folders = wanted[0] == '/' ? std::vector<std::string>{""} : search_path();
  // Folders are the outer loop, so foo.txt in an earlier folder wins over foo.maxpat in a later
  // one.
  for (const std::string &folder : folders) {
    for (const std::string &candidate : candidates) {
      std::string full = folder.empty() ? candidate : join(folder, candidate);
      if (!exists(full)) continue;
      t_fourcc type = file_type_of(full, is_folder(full));
      // Checked again on what was found: the name as given was never filtered, and a folder may be
      // called foo.txt.
      if (!accepts(type, typelist, numtypes)) continue;
      short path = 0;
      std::string found;
      // A name such as "sub/a.txt" comes back as the id of the inner folder and "a.txt". Name and
      // outputs are written only past this point, so a failed search leaves them as they were.
      if (!split(absolute_name(full), &path, found) || found.size() + 1 > MAX_FILENAME_CHARS) continue;
      copy_out(found, name, MAX_FILENAME_CHARS);
      *outpath = path;
      if (outtype) *outtype = type;
      return 0;
    }
  }
  return 1;
}

short path_topathname(short path, const char *file, char *name) {
  std::string folder;
  long length = file ? bounded_length(file, MAX_PATH_CHARS) : 0;
  // Only the folder id is checked; the file may not exist, and callers who care must test for it.
  if (length < 0 || !folder_of(path, folder)) return 1;
  return copy_out(join(folder, std::string(file ? file : "", length)), name, MAX_PATH_CHARS) ? 0 : 1;
}

// A name in an existing folder resolves whether or not the file exists yet; a folder
// resolves to itself with an empty file name.
short path_frompathname(const char *name, short *path, char *filename) {
  long length = bounded_length(name, MAX_PATH_CHARS);
  if (length <= 0 || !path) return 1;
  std::string absolute = absolute_name(std::string(name, length));
  std::string last;
  if (is_folder(absolute)) {
    short id = folder_id(absolute);
    if (!id) return 1;
    *path = id;
  } else {
    short id = 0;
    if (!split(absolute, &id, last)) return 1;
    std::string folder;
    if (!folder_of(id, folder) || !is_folder(folder)) return 1;
    // Checked before either output is written, so a name too long for the buffer changes nothing.
    if (filename && last.size() + 1 > MAX_FILENAME_CHARS) return 1;
    *path = id;
  }
  if (filename) copy_out(last, filename, MAX_FILENAME_CHARS);
  return 0;
}

// Both styles are the slash style here; an absolute name is completed from the current folder.
short path_nameconform(const char *src, char *dst, long, long type) {
  long length = bounded_length(src, MAX_PATH_CHARS);
  if (length < 0) return 1;
  std::string name(src, length);
  // An empty name is kept empty, since absolute_name would turn it into the current folder.
  if (type == PATH_TYPE_ABSOLUTE && !name.empty()) name = absolute_name(name);
  return copy_out(name, dst, MAX_PATH_CHARS) ? 0 : 1;
}

// Entries come in name order (bytewise), so listings are the same on every run; names
// starting with a dot are hidden files and are not listed.
void *path_openfolder(short path) {
  std::string folder;
  if (!folder_of(path, folder)) return nullptr;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return nullptr;
  // The whole folder is read now, so later changes on disk do not show in the listing. The caller
  // owns it until path_closefolder deletes it.
  auto *listing = new FolderListing;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string entry = it->path().filename().string();
    if (entry.empty() || entry[0] == '.') continue;
    // Kept apart from the walk's own error: an entry whose type cannot be read is listed as a file
    // and the walk goes on.
    std::error_code typeError;
    bool folderEntry = it->is_directory(typeError);
    listing->entries.push_back({entry, file_type_of(entry, folderEntry)});
  }
  std::sort(listing->entries.begin(), listing->entries.end(),
            [](const FolderListing::Entry &a, const FolderListing::Entry &b) { return a.name < b.name; });
  return listing;
}

short path_foldernextfile(void *folder, t_fourcc *filetype, char *name, short) {
  auto *listing = static_cast<FolderListing *>(folder);
  if (!listing || !name) return 0;
  while (listing->next < listing->entries.size()) {
    // The cursor moves before the copy, so an entry too long for the buffer is skipped instead of
    // being met again on the next call.
    const FolderListing::Entry &entry = listing->entries[listing->next++];
    if (!copy_out(entry.name, name, MAX_FILENAME_CHARS)) continue;
    if (filetype) *filetype = entry.type;
    return 1;
  }
  return 0;
}

void path_closefolder(void *folder) { delete static_cast<FolderListing *>(folder); }

short path_extendedfileinfo(const char *name, short path, t_fourcc *outtype, const t_fourcc *typelist,
                            short numtypes) {
  char full[MAX_PATH_CHARS];
  if (path_topathname(path, name, full) != 0 || !exists(full)) return 1;
  t_fourcc type = file_type_of(full, is_folder(full));
  if (!accepts(type, typelist, numtypes)) return 1;
  if (outtype) *outtype = type;
  return 0;
}

short path_resolvefile(char *name, short path, short *outpath) {
  std::string folder;
  long length = bounded_length(name, MAX_FILENAME_CHARS);
  if (length < 0 || !outpath || !folder_of(path, folder)) return 1;
  std::error_code ec;
  // Follows links and fails if the target does not exist. The folder can change: a link to
  // /y/b.txt found in /x gives the id of /y and "b.txt".
  fs::path real = fs::canonical(join(folder, std::string(name, length)), ec);
  if (ec) return 1;
  short id = 0;
  std::string last;
  if (is_folder(real.string())) {
    id = folder_id(real.string());
  } else if (!split(real.string(), &id, last) || last.size() + 1 > MAX_FILENAME_CHARS) {
    return 1;
  }
  // Catches a full folder table in the branch for folders, where folder_id's result has not been
  // tested yet.
  if (!id) return 1;
  *outpath = id;
  copy_out(last, name, MAX_FILENAME_CHARS);
  return 0;
}
