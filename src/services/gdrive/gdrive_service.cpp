#include "services/gdrive/gdrive_service.h"
namespace tillora {
void load_gdrive_service(GdriveService&) {}
}
