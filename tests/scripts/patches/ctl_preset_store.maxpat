{
	"patcher": {
		"fileversion": 1,
		"boxes": [
			{
				"box": {
					"id": "all",
					"maxclass": "preset",
					"numinlets": 1,
					"numoutlets": 3,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "some",
					"maxclass": "preset",
					"numinlets": 1,
					"numoutlets": 3,
					"patching_rect": [
						300,
						20,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "num",
					"maxclass": "number",
					"numinlets": 1,
					"numoutlets": 2,
					"patching_rect": [
						20,
						60,
						60.0,
						22.0
					],
					"minimum": 0,
					"maximum": 100
				}
			},
			{
				"box": {
					"id": "flo",
					"maxclass": "flonum",
					"numinlets": 1,
					"numoutlets": 2,
					"patching_rect": [
						20,
						100,
						60.0,
						22.0
					],
					"parameter_initial": [
						0.25
					],
					"parameter_initial_enable": 1
				}
			},
			{
				"box": {
					"id": "tog",
					"maxclass": "toggle",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						20,
						140,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "menu",
					"maxclass": "umenu",
					"numinlets": 1,
					"numoutlets": 3,
					"patching_rect": [
						20,
						180,
						60.0,
						22.0
					],
					"items": [
						"sine",
						",",
						"saw",
						",",
						"square"
					]
				}
			},
			{
				"box": {
					"id": "radio",
					"maxclass": "radiogroup",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						20,
						220,
						60.0,
						22.0
					],
					"size": 3,
					"itemtype": 1
				}
			},
			{
				"box": {
					"id": "multi",
					"maxclass": "multislider",
					"numinlets": 1,
					"numoutlets": 2,
					"patching_rect": [
						20,
						260,
						60.0,
						22.0
					],
					"size": 2,
					"setminmax": [
						0.0,
						1.0
					]
				}
			},
			{
				"box": {
					"id": "fn",
					"maxclass": "function",
					"numinlets": 1,
					"numoutlets": 4,
					"patching_rect": [
						20,
						300,
						60.0,
						22.0
					],
					"addpoints": [
						0.0,
						0.0,
						0,
						100.0,
						1.0,
						2,
						200.0,
						0.0,
						0
					]
				}
			},
			{
				"box": {
					"id": "dial",
					"maxclass": "live.dial",
					"numinlets": 1,
					"numoutlets": 2,
					"patching_rect": [
						20,
						340,
						60.0,
						22.0
					],
					"saved_attribute_attributes": {
						"valueof": {
							"parameter_mmin": 0.0,
							"parameter_mmax": 10.0
						}
					}
				}
			},
			{
				"box": {
					"id": "slide",
					"maxclass": "slider",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						20,
						380,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "ks",
					"maxclass": "kslider",
					"numinlets": 2,
					"numoutlets": 2,
					"patching_rect": [
						20,
						420,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "gain",
					"maxclass": "gain~",
					"numinlets": 2,
					"numoutlets": 2,
					"patching_rect": [
						20,
						460,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "lgain",
					"maxclass": "live.gain~",
					"numinlets": 2,
					"numoutlets": 3,
					"patching_rect": [
						20,
						500,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "tb",
					"maxclass": "textbutton",
					"numinlets": 1,
					"numoutlets": 3,
					"patching_rect": [
						20,
						540,
						60.0,
						22.0
					],
					"mode": 1
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"some",
						0
					],
					"destination": [
						"num",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"some",
						0
					],
					"destination": [
						"tog",
						0
					]
				}
			}
		]
	}
}