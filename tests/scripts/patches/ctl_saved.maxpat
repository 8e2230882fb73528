{
	"patcher": {
		"fileversion": 1,
		"boxes": [
			{
				"box": {
					"id": "lb",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					],
					"text": "loadbang"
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
						60,
						60.0,
						22.0
					],
					"addpoints": [
						0.0,
						0.0,
						0,
						250.0,
						1.0,
						0,
						1000.0,
						0.0,
						0
					],
					"domain": 1000.0,
					"range": [
						0.0,
						1.0
					]
				}
			},
			{
				"box": {
					"id": "env",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						100,
						60.0,
						22.0
					],
					"text": "s ctl-env"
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
					],
					"minimum": 0,
					"maximum": 100,
					"parameter_enable": 1,
					"saved_attribute_attributes": {
						"valueof": {
							"parameter_initial": [
								42
							],
							"parameter_initial_enable": 1,
							"parameter_longname": "number"
						}
					}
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
					"text": "s ctl-num"
				}
			},
			{
				"box": {
					"id": "menu",
					"maxclass": "umenu",
					"numinlets": 1,
					"numoutlets": 3,
					"patching_rect": [
						300,
						20,
						60.0,
						22.0
					],
					"items": [
						"sine",
						",",
						"saw",
						"tooth",
						",",
						"square"
					],
					"saved_attribute_attributes": {
						"valueof": {
							"parameter_initial": [
								2
							],
							"parameter_initial_enable": 1
						}
					}
				}
			},
			{
				"box": {
					"id": "ms",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						300,
						60,
						60.0,
						22.0
					],
					"text": "s ctl-menu"
				}
			},
			{
				"box": {
					"id": "cin",
					"maxclass": "newobj",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						400,
						20,
						60.0,
						22.0
					],
					"text": "r ctl-coll"
				}
			},
			{
				"box": {
					"id": "coll",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 4,
					"patching_rect": [
						400,
						60,
						60.0,
						22.0
					],
					"text": "coll",
					"saved_object_attributes": {
						"embed": 1
					},
					"coll_data": {
						"count": 2,
						"data": [
							{
								"key": 1,
								"value": [
									440,
									0.5
								]
							},
							{
								"key": "name",
								"value": [
									"two",
									"words"
								]
							}
						]
					}
				}
			},
			{
				"box": {
					"id": "cout",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						400,
						100,
						60.0,
						22.0
					],
					"text": "s ctl-collout"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"lb",
						0
					],
					"destination": [
						"fn",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"fn",
						1
					],
					"destination": [
						"env",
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
						"menu",
						1
					],
					"destination": [
						"ms",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"cin",
						0
					],
					"destination": [
						"coll",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"coll",
						0
					],
					"destination": [
						"cout",
						0
					]
				}
			}
		]
	}
}