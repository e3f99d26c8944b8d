#include "db/records/input_records.h"
namespace tillora::db {
CreateCustomerInput create_customer_input_from_json(const json&) { return {}; }
ProductionInput production_input_from_json(const json&) { return {}; }
CashEntryInput cash_entry_input_from_json(const json&) { return {}; }
SaveTextFilePayload save_text_file_payload_from_json(const json&) { return {}; }
}
