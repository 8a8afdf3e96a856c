screen_width 768
screen_height 1024
scale 1
