{
	"patcher": {
		"fileversion": 1,
		"boxes": [
			{
				"box": {
					"id": "go",
					"maxclass": "newobj",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					],
					"text": "r ctl-recall"
				}
			},
			{
				"box": {
					"id": "pre",
					"maxclass": "preset",
					"numinlets": 1,
					"numoutlets": 3,
					"patching_rect": [
						20,
						60,
						60.0,
						22.0
					],
					"preset_data": [
						{
							"number": 1,
							"data": [
								5,
								"num",
								"number",
								"int",
								64,
								5,
								"tog",
								"toggle",
								"int",
								1
							]
						},
						{
							"number": 2,
							"data": [
								5,
								"num",
								"number",
								"int",
								5,
								5,
								"gone",
								"flonum",
								"float",
								0.5
							]
						}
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
						200,
						20,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "tog",
					"maxclass": "toggle",
					"numinlets": 1,
					"numoutlets": 1,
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
					"id": "ns",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						200,
						60,
						60.0,
						22.0
					],
					"text": "s ctl-pnum"
				}
			},
			{
				"box": {
					"id": "ts",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						300,
						60,
						60.0,
						22.0
					],
					"text": "s ctl-ptog"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"go",
						0
					],
					"destination": [
						"pre",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"num",
						0
					],
					"destination": [
						"ns",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"tog",
						0
					],
					"destination": [
						"ts",
						0
					]
				}
			}
		]
	}
}