/* The C interface of the Vermilux core library: one JSON request in, one JSON
 * reply out per call. All strings are NUL-terminated UTF-8. */
#ifndef VERMILUX_FFI_H
#define VERMILUX_FFI_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(VERMILUX_FFI_BUILD)
#define VERMILUX_API __declspec(dllexport)
#else
#define VERMILUX_API __declspec(dllimport)
#endif
#else
#define VERMILUX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CoreHandle CoreHandle;

/* Always 1. */
VERMILUX_API uint32_t vermilux_abi_version(void);
/* Opens (creating and migrating when needed) the database at db_path; null on
 * failure, with the reason in vermilux_last_error(). */
VERMILUX_API CoreHandle* vermilux_open(const char* db_path);
/* Runs one request; the reply belongs to the caller until vermilux_string_free.
 * Null only when the call itself failed. */
VERMILUX_API char* vermilux_execute(CoreHandle* handle, const char* request_json);
/* Releases a reply of vermilux_execute; null is ignored. */
VERMILUX_API void vermilux_string_free(char* reply);
/* Closes the database and releases the handle; null is ignored. */
VERMILUX_API void vermilux_close(CoreHandle* handle);
/* The calling thread's last call-level failure; never null, empty at first. */
VERMILUX_API const char* vermilux_last_error(void);

#ifdef __cplusplus
}
#endif

#endif /* VERMILUX_FFI_H */
