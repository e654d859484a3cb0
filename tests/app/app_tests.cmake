# The headless client's console view of a battle, fed by the battle session of a scene whose
# server is a loopback listener.
if(TARGET ironmere_app AND TARGET ironmere_battle_server_lib)
  ironmere_test(app_battle_watch_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_watch_test.cpp
    DEPS ironmere_app ironmere_battle_server_lib
    LABELS threads)
endif()
# The backpack as the headless client shows and uses it, on the game's battle scene.
if(TARGET ironmere_app AND TARGET ironmere_battle_server_lib)
  ironmere_test(app_bag_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bag_console_test.cpp
    DEPS ironmere_app ironmere_battle_server_lib
    LABELS threads)
endif()
# The console view of the lobby, its windows, the loading screen and the result.
if(TARGET ironmere_app)
  ironmere_test(app_screen_watch_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_watch_test.cpp
    DEPS ironmere_app)
endif()
# The self-playing player's choices in a battle, on the game's battle scene.
if(TARGET ironmere_app AND TARGET ironmere_battle_server_lib)
  ironmere_test(app_autoplay_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/autoplay_test.cpp
    DEPS ironmere_app ironmere_battle_server_lib
    LABELS threads)
endif()
