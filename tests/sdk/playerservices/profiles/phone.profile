screen_width 320
screen_height 480
scale 2
