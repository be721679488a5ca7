/*
 * Compiles the record codings that TestRecords.hpp only declares, so each declaration there needs
 * its line here.
 */
#include "Codec/RecordCoding.hpp"
#include "TestRecords.hpp"

TAVLIO_CODABLE_INSTANTIATION(api_testing::Payload)
TAVLIO_CODABLE_INSTANTIATION(api_testing::Feed)
TAVLIO_CODABLE_INSTANTIATION(api_testing::Completions)
TAVLIO_CODABLE_INSTANTIATION(api_testing::Credentials)
TAVLIO_CODABLE_INSTANTIATION(api_testing::Account)
