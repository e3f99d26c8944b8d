#include "db/read_transaction.h"

#include "db/query.h"

namespace tillora::db {

ReadTransaction::ReadTransaction(Connection& connection) : m_connection(connection) {
    execute(m_connection, "BEGIN");
}

// Nothing was written, so ending it cannot lose anything.
ReadTransaction::~ReadTransaction() {
    sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace tillora::db
