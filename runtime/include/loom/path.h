// Files and folders. Folders are named by small integer path ids.
#pragma once

#include "loom/types.h"

LOOM_C_BEGIN

#define MAX_PATH_CHARS 2048
#define MAX_FILENAME_CHARS 512

enum { PATH_STYLE_NATIVE = 1, PATH_STYLE_SLASH = 2 };
enum { PATH_TYPE_ABSOLUTE = 1 };

// Finds `name` (a buffer of MAX_FILENAME_CHARS) in the search path, accepting the listed file
// types (none: any). A name without extension also finds NAME.maxpat, NAME.json, NAME.txt when
// their types are accepted; `name` then receives the file name found. 0 on success.
short locatefile_extended(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist, short numtypes);
// The absolute name of `file` in folder `path` (or of the folder when file is empty) into
// `name` (MAX_PATH_CHARS). 0 on success.
short path_topathname(short path, const char *file, char *name);
// Splits an absolute name into a folder path id and a file name (empty for a folder). 0 on success.
short path_frompathname(const char *name, short *path, char *filename);
short path_nameconform(const char *src, char *dst, long style, long type);

void *path_openfolder(short path);
// The next entry in name order: its type and name (MAX_FILENAME_CHARS). 0 when there are no more.
short path_foldernextfile(void *folder, t_fourcc *filetype, char *name, short descend);
void path_closefolder(void *folder);
// The type of `name` in `path`, from its extension, if it is one of the listed types. 0 on success.
short path_extendedfileinfo(const char *name, short path, t_fourcc *outtype, const t_fourcc *typelist, short numtypes);
// Follows symbolic links from `name` (MAX_FILENAME_CHARS; empty for the folder itself) in
// folder `path` to the real file: `outpath` receives the real folder holding it and `name` its
// real name, or, when it is a folder, that folder and an empty name. 0 on success.
short path_resolvefile(char *name, short path, short *outpath);

LOOM_C_END
