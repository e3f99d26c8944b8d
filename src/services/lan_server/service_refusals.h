#pragma once
// The routes that write through a service the terminal's commands share: the service's refusals
// answer 400 with its own words, which reach the client's page as they would a standalone till's;
// a database failure still answers 500 with its coded text, as on every route.

#include "db/db_error.h"
#include "services/lan_server/lan_route.h"
#include "util/command_error.h"

namespace tillora {

template <class Write>
LanAnswer answer_refusals(Write&& write) {
    try {
        return write();
    } catch (const db::DbError&) {
        throw;
    } catch (const CommandError& refusal) {
        return error_response(400, refusal.what());
    }
}

}  // namespace tillora
