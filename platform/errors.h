// Windows-style system error codes, as the rest of the program reports them
// ("Error Code %d" and the system's text), mapped from the C library's errno.
#pragma once
#include <string>
#include "platform/kvxplatform_export.h"


enum : int {
    ERROR_SUCCESS = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_DATA = 13,
    ERROR_OUTOFMEMORY = 14,
    ERROR_NOT_SAME_DEVICE = 17,
    ERROR_WRITE_PROTECT = 19,
    ERROR_SEEK = 25,
    ERROR_WRITE_FAULT = 29,
    ERROR_READ_FAULT = 30,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_LOCK_VIOLATION = 33,
    ERROR_HANDLE_EOF = 38,
    ERROR_HANDLE_DISK_FULL = 39,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_FILE_EXISTS = 80,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_BROKEN_PIPE = 109,
    ERROR_BUFFER_OVERFLOW = 111,
    ERROR_DISK_FULL = 112,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_NAME = 123,
    ERROR_MOD_NOT_FOUND = 126,
    ERROR_PROC_NOT_FOUND = 127,
    ERROR_NEGATIVE_SEEK = 131,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_BUSY = 170,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_FILE_TOO_LARGE = 223,
    ERROR_DIRECTORY = 267,
    ERROR_RESOURCE_DATA_NOT_FOUND = 1812,
    ERROR_RESOURCE_TYPE_NOT_FOUND = 1813,
    ERROR_RESOURCE_NAME_NOT_FOUND = 1814,
    ERROR_TIMEOUT = 1460,
};

// The Windows code for an errno value (EACCES and EPERM 5, ENOENT 2, ...).
// EEXIST gives 80 ("The file exists."); callers whose message says
// "already exists" use ERROR_ALREADY_EXISTS themselves.
KVXPLATFORM_API int ErrnoToWinError(int err);

// The system's English text for a Windows code, as FormatMessage gives it
// (with the final period, without a line end).
KVXPLATFORM_API std::string SysErrorMessage(int code);

// The calling thread's last error, as GetLastError/SetLastError.
KVXPLATFORM_API int GetLastError();
KVXPLATFORM_API void SetLastError(int code);
// Sets the last error from errno and returns it.
KVXPLATFORM_API int SetLastErrorFromErrno();

