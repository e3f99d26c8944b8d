#pragma once
// The states every command, LAN route and the shell share: created once by set-up, in the order
// of the members, and alive until the process ends. Each state guards itself.

#include <memory>

#include "db/pool.h"
#include "services/gdrive/gdrive_service.h"
#include "services/lan_server/lan_server_state.h"
#include "services/pins/pin_throttle.h"
#include "services/printing/print_store.h"
#include "services/reports/report_jobs.h"

namespace tillora {

// Whether the developer commands (emptying the shop, sample data) may run. The desktop program
// starts with them off, so that no page script can wipe a shop; the test host turns them on.
enum class DeveloperTools { off, on };

struct SharedState {
    std::shared_ptr<db::DbPool> pool;
    PrintStore store;
    LanServerState server_state;
    GdriveService gdrive;
    PinThrottle pin_throttle;
    ReportJobs report_jobs;
    DeveloperTools developer_tools = DeveloperTools::off;
};

}  // namespace tillora
