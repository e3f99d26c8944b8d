#include "db/migrations.h"
namespace tillora::db {
void run_migrations(DbPool&) {}
}
