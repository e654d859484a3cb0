# Secure preference store, stored keys and the save checksum.
list(APPEND IRONMERE_RECORD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crypto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/secure_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/security_player_prefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_data_sc.cpp
)
