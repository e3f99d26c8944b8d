#pragma once
// A read transaction: every statement run inside it on this connection sees the same snapshot of
// the database, so a report gathered from several statements cannot mix the states before and
// after a concurrent write. It takes no lock beyond a reader's and ends when destroyed.

#include "db/connection.h"

namespace tillora::db {

class ReadTransaction {
  public:
    explicit ReadTransaction(Connection& connection);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

  private:
    Connection& m_connection;
};

}  // namespace tillora::db
