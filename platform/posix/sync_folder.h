// Makes a rename or a new name in a folder durable: the folder holding path
// is flushed to disk.
#pragma once

#include <string>

void SyncFolderOf(const std::string& path);
