"""The failures of vwks, one class for each exit code of the vwks command."""


class Error(Exception):
    """A worksheet could not be read or written.

    ``exit_code`` is the code the vwks command exits with for the same
    failure (docs/exit-codes.md); the message is the command's.
    """

    exit_code = 1

    def __init__(self, message, exit_code=None):
        super().__init__(message)
        self.message = message
        if exit_code is not None:
            self.exit_code = exit_code


class UsageError(Error, ValueError):
    """An argument is wrong (exit code 2)."""
    exit_code = 2


class NotReadableError(Error):
    """The input cannot be read (exit code 3)."""
    exit_code = 3


class NotAWorksheetError(Error):
    """Not a worksheet of either version (exit code 4)."""
    exit_code = 4


class VersionError(Error):
    """A worksheet of the other version than the format id asked for (exit code 5)."""
    exit_code = 5


class ProtectedError(Error):
    """The worksheet is password-protected (exit code 6)."""
    exit_code = 6


class DamagedError(Error):
    """The file is damaged or truncated: a read inside it failed (exit code 7)."""
    exit_code = 7


class NoMemoryError(Error):
    """Memory was refused (exit code 8)."""
    exit_code = 8


class NotWritableError(Error):
    """The output cannot be written (exit code 9)."""
    exit_code = 9


class TooLargeError(Error):
    """The output, or the document held in memory, would pass its bound (exit code 10)."""
    exit_code = 10


class NoSuchRangeError(Error):
    """The named range or page asked for does not exist (exit code 11)."""
    exit_code = 11


_BY_CODE = {cls.exit_code: cls for cls in (
    UsageError, NotReadableError, NotAWorksheetError, VersionError, ProtectedError, DamagedError,
    NoMemoryError, NotWritableError, TooLargeError, NoSuchRangeError)}


def error_for(exit_code, message):
    """The exception for a failure of the library: its class by exit code."""
    cls = _BY_CODE.get(exit_code)
    if cls is None:
        return Error(message, exit_code)
    return cls(message)
