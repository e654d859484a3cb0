# The accepted coupon codes, as salted digests from the secrets.
list(APPEND IRONMERE_RECORD_SOURCES ${CMAKE_CURRENT_LIST_DIR}/coupon_codes.cpp)
