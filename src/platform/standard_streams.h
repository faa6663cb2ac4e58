#ifndef QUILLORYCL_PLATFORM_STANDARD_STREAMS_H_
#define QUILLORYCL_PLATFORM_STANDARD_STREAMS_H_

namespace quillory {

/// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
/// that no file the process opens later lands there and takes what is
/// printed. Called first thing at start; false when one stays closed.
bool fillClosedStandardStreams();

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_STANDARD_STREAMS_H_
