#include "db/cash_reads.h"

#include "db/query.h"

namespace tillora::db {

json cash_balance(Connection& connection) {
    return fetch_one(
        connection,
        "SELECT COALESCE(SUM(CASE WHEN type = 'IN' THEN amount ELSE 0.0 END), 0.0) as total_in, "
        "COALESCE(SUM(CASE WHEN type = 'OUT' THEN amount ELSE 0.0 END), 0.0) as total_out "
        "FROM cash_flow",
        {}, [](const Row& row) {
            const double total_in = row.real("total_in");
            const double total_out = row.real("total_out");
            return json{{"balance", total_in - total_out},
                        {"total_in", total_in},
                        {"total_out", total_out}};
        });
}

}  // namespace tillora::db
