#include "db/writes/stored_amounts.h"

#include <cmath>
#include <string>

#include "util/command_error.h"

namespace tillora::db {

void require_storable(std::initializer_list<double> values, std::string_view refusal) {
    for (double value : values) {
        // Written so that NaN fails too.
        if (!(std::fabs(value) <= k_largest_amount)) throw InputRefusal(std::string(refusal));
    }
}

}  // namespace tillora::db
