#include "db/schema.h"
namespace tillora::db {
void create_tables(DbPool&) {}
}
