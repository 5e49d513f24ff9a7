/* The interface of the extension libraries a script names with
 * ExtensionSetServer: a database extension ("ODBC") and a regular-expression
 * extension ("RegExp"). C, so that an extension can be written in C.
 *
 * A library is a shared object in the program folder, named by its plain
 * file name. Its entries are found by ordinal: ordinal N is the exported C
 * symbol "QuollOrdinal_N" (platform/library.h). Every entry uses the C
 * calling convention, returns nothing and delivers its values through the
 * pointers it is given. Numbers are signed 32-bit values. Texts are the
 * script's texts, copied for the call: valid for the duration of the call
 * and not to be kept or written.
 *
 *   ordinal  called by         signature
 *   2        ODBCLogon         (text 1, text 2, text 3, int32_t* value)
 *   3        ODBCExecute       (value, text, int32_t* result)
 *   4        ODBCSelect        (value, text, int32_t* result)
 *   5        ODBCFetch         (value, int32_t* result)
 *   6        ODBCFetch, after 5 delivered a non-zero result:
 *                              (value, value 2, QuollResultList** list, int32_t* result)
 *   7        ODBCLogoff        ()
 *   8        RegExpReformat    (text 1, text 2, text 3, text 4, number, int32_t* result)
 *   9        ODBCOpenCursor    (value, int32_t* result)
 *   10       ODBCCloseCursor   (value, int32_t* result)
 *   11       ODBCFetch, to free the list of 6: (QuollResultList* list)
 *
 * The list of ordinal 6: when it delivers result 1 and a list, each entry's
 * key and value become a named value of the form (in list order, a later one
 * shadowing an earlier one of the same name); the program then hands the
 * list back to ordinal 11, which frees it. The extension allocates the list
 * and its texts; the program only walks it (key, value, next), at most
 * QUOLL_RESULT_LIST_MAX entries, and reads each text up to its first zero
 * byte, at most QUOLL_RESULT_TEXT_MAX characters.
 */
#ifndef QUOLL_EXTENSION_ABI_H
#define QUOLL_EXTENSION_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUOLL_RESULT_LIST_MAX 100000
#define QUOLL_RESULT_TEXT_MAX 16383

/* One key and value pair, in the layout of the named-value store's entries. */
typedef struct QuollResultEntry {
  const char* key;
  const char* value;
  uint32_t hash;                 /* not read */
  uint32_t handle;               /* not read */
  struct QuollResultEntry* next; /* null ends the list */
} QuollResultEntry;

/* The list: the second word points at the first entry. */
typedef struct QuollResultList {
  void* reserved; /* not read */
  QuollResultEntry* first;
} QuollResultList;

typedef void (*QuollOdbcLogonFn)(const char* text1, const char* text2, const char* text3, int32_t* value);
typedef void (*QuollOdbcExecuteFn)(int32_t value, const char* text, int32_t* result);
typedef void (*QuollOdbcSelectFn)(int32_t value, const char* text, int32_t* result);
typedef void (*QuollOdbcFetchFn)(int32_t value, int32_t* result);
typedef void (*QuollOdbcFetchResultsFn)(int32_t value, int32_t value2, QuollResultList** list, int32_t* result);
typedef void (*QuollOdbcLogoffFn)(void);
typedef void (*QuollRegExpReformatFn)(const char* text1, const char* text2, const char* text3, const char* text4,
                                      int32_t number, int32_t* result);
typedef void (*QuollOdbcOpenCursorFn)(int32_t value, int32_t* result);
typedef void (*QuollOdbcCloseCursorFn)(int32_t value, int32_t* result);
typedef void (*QuollOdbcFreeResultsFn)(QuollResultList* list);

#ifdef __cplusplus
}
#endif

#endif /* QUOLL_EXTENSION_ABI_H */
