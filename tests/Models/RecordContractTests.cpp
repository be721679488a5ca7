// Every record the models describe, held to its wire contract by name (RecordContract.<record>)
// from its full fixture under tests/fixtures/contracts/: the build's own list of described
// records, so a record without a fixture fails here.
#include "Models/RecordCodings.hpp"
#include "support/RecordContract.hpp"

namespace record_contract_tests {
namespace {
const bool modelRecordContractsRegistered = [] {
#define TAVLIO_RECORD(T) testing_support::registerRecordContract(testing_support::erasedCoding<T>(#T));
#include "Models/RecordList.inc"
#undef TAVLIO_RECORD
    return true;
}();
}  // namespace
}  // namespace record_contract_tests
