# In-battle chat: the bubble, name label and chat input, and the road of a line through the
# battle server and back.
if(TARGET ironmere_battle AND TARGET ironmere_world AND TARGET ironmere_scenes)
  ironmere_test(chat_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/chat_components_test.cpp
    DEPS ironmere_scenes ironmere_battle ironmere_world)
endif()
if(TARGET ironmere_battle AND TARGET ironmere_world AND TARGET ironmere_battle_server_lib)
  ironmere_test(chat_relay_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/chat_relay_test.cpp
    DEPS ironmere_battle ironmere_world ironmere_battle_server_lib
    LABELS threads)
endif()
