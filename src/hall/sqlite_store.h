#pragma once
#include <memory>
#include <string>

#include "hall/store.h"

namespace tipsnake::hall {

// The store in one SQLite file (WAL mode), for one serving process and its worker threads.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string* error);

}  // namespace tipsnake::hall
