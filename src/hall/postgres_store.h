#pragma once
#include <memory>
#include <string>

#include "hall/store.h"

namespace tipsnake::hall {

// The store in a PostgreSQL database (a libpq connection URL) that any number of serving and
// verifying processes share.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, std::string* error);

}  // namespace tipsnake::hall
