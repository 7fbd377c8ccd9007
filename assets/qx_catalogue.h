#pragma once
// The catalogue generated from the disc manifest (content/): every record and every container
// directory. Records the program names are declared here; the generated source defines them all.
#include "assets/qx_fileinfo.h"

extern const qx_file_info ssf_gameart;
extern const qx_file_info sec_gameart;
extern const qx_file_info ssf_nameentryart;
extern const qx_file_info sec_nameentryart;
extern const qx_file_info ssf_misc_anims_list;
extern const qx_file_info cmo_reactions;
extern const qx_file_info sec_hand_anims;
extern const qx_file_info sec_shared_anims;
extern const qx_file_info sec_title; // the memory-card icon "title.tpl"
extern const qx_file_info ssf_attract;
extern const qx_file_info sec_attract;

extern const ssf_dir_entry ssf_dir_gameart[];
extern const ssf_dir_entry ssf_dir_nameentryart[];
extern const ssf_dir_entry ssf_dir_misc_anims_list[];
extern const ssf_dir_entry ssf_dir_attract[];

// Every directory in catalogue order, and every record.
extern const ssf_dir_entry* const qx_catalogue_directories[];
extern const u32 qx_catalogue_num_directories;
extern const qx_file_info* const qx_catalogue_files[];
extern const u32 qx_catalogue_num_files;

// For tools and tests: the record of a file name, or 0. The game names files by record.
const qx_file_info* qx_catalogue_find(const char* name);
// The directory of a container name ("gameart.ssf"), or 0.
const ssf_dir_entry* qx_catalogue_find_directory(const char* name);
