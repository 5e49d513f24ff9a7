/*
 * Fills the reader table: the rows differ only in reader name and library, share the same three
 * entry point names, and end with the generic library.
 */
#include "transmit/icc_reader_table.h"

const IccReaderRow ICC_READER_TABLE[ICC_READER_COUNT] = {
    {"SIEMENS B1", "libctapi-siemens-b1.so", "CT_init", "CT_close", "CT_data"},
    {"KOBIL KAAN PROF.", "libctapi-kobil.so", "CT_init", "CT_close", "CT_data"},
    {"TOWITOKO CHIPDRIVE", "libtowitoko.so", "CT_init", "CT_close", "CT_data"},
    {"UTIMACO CARDMAN", "libctapi-cardman.so", "CT_init", "CT_close", "CT_data"},
    {"GD CPAYS", "libctapi-cpays.so", "CT_init", "CT_close", "CT_data"},
    {"GENERIC", "libctapi.so", "CT_init", "CT_close", "CT_data"},
};
